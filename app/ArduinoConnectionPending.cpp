// The Arduino's connection until its class joins the build.
#include "app/ConnectionKinds.h"

namespace {
constexpr char kNotYet[] = "Die Verbindung zum Arduino mit StandardFirmata ist noch nicht verfügbar.";
}

std::unique_ptr<Circuit> MakeArduinoConnection(Host&, const ArduinoWiring&, std::string& reason) {
    reason = kNotYet;
    return nullptr;
}

bool TestArduinoConnection(Host&, const ArduinoWiring&, std::string& text) {
    text = kNotYet;
    return false;
}
