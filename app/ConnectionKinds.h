#pragma once
// The kinds whose classes live in files of their own, for app/ConnectionChoice.cpp.
#include <memory>
#include <string>

#include "ports/Circuit.h"
#include "ports/Connection.h"

class Host;

std::unique_ptr<Circuit> MakeArduinoConnection(Host& host, const ArduinoWiring& wiring, std::string& reason);
bool TestArduinoConnection(Host& host, const ArduinoWiring& wiring, std::string& text);
