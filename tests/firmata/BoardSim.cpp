// SPDX-License-Identifier: GPL-3.0-or-later
// A simulated Arduino for the tests: an ATmega328P (Uno, Nano) or an
// ATmega2560 (Mega 2560) at 16 MHz in simavr running a StandardFirmata build,
// UART0 on a pseudo-terminal (simavr's uart_pty), and a circuit between its
// pins. Prints "PTY <path>" once the line is there and records every change of
// the twelve outputs with the simulated time.
//
//   firmata_board_sim --hex FILE [--board uno|mega] [--circuit loopback|inverter|open]
//                     [--record FILE] [--uart-log FILE] [--realtime]
//   firmata_board_sim --echo | --silent | --flood    (a pseudo-terminal, no board)
//
// The circuit: outputs D2-D9 (A1.0-A1.7) drive the inputs A0-A7 (E1.0-E1.7)
// as digital pins and through the ADC; on the ATmega328P A6 and A7 through
// the ADC only. D10-D13 (A3) drive nothing. The record has one line per
// change: "<nanoseconds> <A1 A3 as three hex digits>" (on the ATmega328P one
// per port register written, on the Mega, whose D2-D13 lie on four ports, one
// per pin). The UART log has one line per byte the firmware gets (i) or sends
// (o): "<nanoseconds> i|o <hex>". --realtime holds the simulation to the clock
// (else it runs as fast as it can, several times real time).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "avr_adc.h"
#include "avr_extint.h"
#include "avr_ioport.h"
#include "avr_uart.h"
#include "sim_avr.h"
#include "sim_hex.h"
#include "sim_time.h"
extern "C" {
#include "uart_pty.h"
}

namespace {
std::atomic<bool> stop{false};
void OnSignal(int) { stop = true; }

enum class Wiring { Loopback, Inverter, Open };

struct PinAt {
    char port;
    int bit;
};

// Where the board's pins sit on the chip's ports (from the boards' pinouts).
struct Layout {
    const char* mcu;
    PinAt outputs[12];  // D2-D13
    char inputPort;     // A0-A7 as digital pins: bits 0 up of this port
    int digitalInputs;  // how many of A0-A7 are digital pins too
};
const Layout kUno = {"atmega328p",
                     {{'D', 2},
                      {'D', 3},
                      {'D', 4},
                      {'D', 5},
                      {'D', 6},
                      {'D', 7},
                      {'B', 0},
                      {'B', 1},
                      {'B', 2},
                      {'B', 3},
                      {'B', 4},
                      {'B', 5}},
                     'C',
                     6};
const Layout kMega = {"atmega2560",
                      {{'E', 4},
                       {'E', 5},
                       {'G', 5},
                       {'E', 3},
                       {'H', 3},
                       {'H', 4},
                       {'H', 5},
                       {'H', 6},
                       {'B', 4},
                       {'B', 5},
                       {'B', 6},
                       {'B', 7}},
                      'F',
                      8};

struct Board {
    avr_t* avr = nullptr;
    const Layout* layout = &kUno;
    Wiring wiring = Wiring::Loopback;
    unsigned outputs = 0;      // A1 bits 0-7, A3 bits 8-11
    uint8_t drivenInputs = 0;  // the levels the circuit puts on the digital ones of A0-A7
    bool known = false;
    FILE* record = nullptr;
    FILE* uartLog = nullptr;
    avr_irq_t* inputPins[8] = {};
    avr_irq_t* adc[8] = {};
};
Board board;

// The inputs follow output k (D2+k) at once: a wire or an inverter. The
// digital ones are declared driven from outside with their level, or a write
// of the port register (its pull-ups) would set them back.
void Drive(int k, bool out) {
    if (board.wiring == Wiring::Open) return;
    const bool in = board.wiring == Wiring::Inverter ? !out : out;
    const int digital = board.layout->digitalInputs;
    if (k < digital) {
        board.drivenInputs = uint8_t(in ? board.drivenInputs | (1u << k) : board.drivenInputs & ~(1u << k));
        avr_ioport_external_t ext{};
        ext.name = board.layout->inputPort;
        ext.mask = uint8_t((1u << digital) - 1);
        ext.value = board.drivenInputs;
        avr_ioctl(board.avr, AVR_IOCTL_IOPORT_SET_EXTERNAL(board.layout->inputPort), &ext);
        avr_raise_irq(board.inputPins[k], in ? 1 : 0);
    }
    avr_raise_irq(board.adc[k], in ? 5000 : 0);
}

void Record() {
    if (board.record) {
        fprintf(board.record, "%llu %03X\n", (unsigned long long)avr_cycles_to_nsec(board.avr, board.avr->cycle),
                board.outputs);
        fflush(board.record);
    }
}

// A pin of D2-D9 changed: the circuit follows at once.
void OnOutput(avr_irq_t*, uint32_t value, void* param) { Drive(int(intptr_t(param)), value != 0); }

// A port register of the ATmega328P written (all its pins at once): one record
// per change of the twelve outputs, not one per pin.
void OnPort(avr_irq_t*, uint32_t value, void* param) {
    const unsigned before = board.outputs;
    if (param == nullptr)  // port D: D2-D7 are A1.0-A1.5
        board.outputs = (board.outputs & ~0x03Fu) | ((value >> 2) & 0x3F);
    else  // port B: D8-D13 are A1.6-A3.3
        board.outputs = (board.outputs & ~0xFC0u) | ((value & 0x3F) << 6);
    if (board.outputs != before || !board.known) Record();
    board.known = true;
}

// One of the Mega's outputs changed (its D2-D13 lie on four ports).
void OnOutputPin(avr_irq_t*, uint32_t value, void* param) {
    const unsigned bit = 1u << unsigned(intptr_t(param));
    const unsigned before = board.outputs;
    board.outputs = value ? board.outputs | bit : board.outputs & ~bit;
    if (board.outputs != before || !board.known) Record();
    board.known = true;
}

void OnUart(avr_irq_t*, uint32_t value, void* param) {
    fprintf(board.uartLog, "%llu %c %02X\n", (unsigned long long)avr_cycles_to_nsec(board.avr, board.avr->cycle),
            param ? 'o' : 'i', value & 0xFF);
}

avr_irq_t* PinIrq(char port, int bit) { return avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ(port), bit); }

// A pseudo-terminal that answers nothing, sends back what it gets, or talks
// without end. Its side never blocks: a program that stops reading fills the
// line, and the harness must still end on SIGTERM.
enum class PtyKind { Silent, Echo, Flood };
int RunPty(PtyKind kind) {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    printf("PTY %s\n", name);
    fflush(stdout);
    unsigned char pending[4096];
    size_t held = 0;  // bytes still to send
    while (!stop) {
        if (kind == PtyKind::Flood && held == 0) {
            memset(pending, 0x55, sizeof pending);  // data bytes outside any message
            held = sizeof pending;
        }
        pollfd p{master, short(held ? POLLIN | POLLOUT : POLLIN), 0};
        if (poll(&p, 1, 100) <= 0) continue;
        if ((p.revents & POLLOUT) && held) {
            const ssize_t n = write(master, pending, held);
            if (n > 0) {
                memmove(pending, pending + n, held - size_t(n));
                held -= size_t(n);
            }
        }
        if (!(p.revents & POLLIN) || held == sizeof pending) continue;
        const ssize_t n = read(master, pending + held, sizeof pending - held);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // nobody on the other side yet
            continue;
        }
        if (kind == PtyKind::Echo) held += size_t(n);
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string hex, recordPath, uartPath;
    bool realtime = false;
    int pty = 0;  // 1 silent, 2 echo, 3 flood
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hex" && i + 1 < argc)
            hex = argv[++i];
        else if (a == "--board" && i + 1 < argc) {
            const std::string b = argv[++i];
            if (b != "uno" && b != "mega") {
                fprintf(stderr, "unknown board %s\n", b.c_str());
                return 2;
            }
            board.layout = b == "mega" ? &kMega : &kUno;
        } else if (a == "--record" && i + 1 < argc)
            recordPath = argv[++i];
        else if (a == "--uart-log" && i + 1 < argc)
            uartPath = argv[++i];
        else if (a == "--circuit" && i + 1 < argc) {
            const std::string c = argv[++i];
            board.wiring = c == "inverter" ? Wiring::Inverter : c == "open" ? Wiring::Open : Wiring::Loopback;
        } else if (a == "--realtime")
            realtime = true;
        else if (a == "--silent")
            pty = 1;
        else if (a == "--echo")
            pty = 2;
        else if (a == "--flood")
            pty = 3;
        else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    // Without SA_RESTART: a wait the signal falls into ends, and the loop sees stop.
    struct sigaction onStop {};
    onStop.sa_handler = OnSignal;
    sigemptyset(&onStop.sa_mask);
    sigaction(SIGTERM, &onStop, nullptr);
    sigaction(SIGINT, &onStop, nullptr);
    signal(SIGPIPE, SIG_IGN);
    if (pty) return RunPty(pty == 1 ? PtyKind::Silent : pty == 2 ? PtyKind::Echo : PtyKind::Flood);

    ihex_chunk_p chunks = nullptr;
    const int count = read_ihex_chunks(hex.c_str(), &chunks);
    if (count <= 0) {
        fprintf(stderr, "cannot read %s\n", hex.c_str());
        return 2;
    }
    board.avr = avr_make_mcu_by_name(board.layout->mcu);
    if (!board.avr) return 2;
    avr_t* avr = board.avr;
    avr_init(avr);
    avr->frequency = 16000000;
    avr->vcc = avr->avcc = avr->aref = 5000;
    for (int i = 0; i < count; ++i)
        if (chunks[i].baseaddr < avr->flashend) memcpy(avr->flash + chunks[i].baseaddr, chunks[i].data, chunks[i].size);
    avr->pc = 0;
    avr->codeend = avr->flashend;
    free_ihex_chunks(chunks);
    if (!recordPath.empty()) board.record = fopen(recordPath.c_str(), "w");

    const Layout& layout = *board.layout;
    for (int k = 0; k < layout.digitalInputs; ++k) board.inputPins[k] = PinIrq(layout.inputPort, k);
    for (int k = 0; k < 8; ++k) board.adc[k] = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + k);
    for (int k = 0; k < 8; ++k) Drive(k, false);
    for (int k = 0; k < 8; ++k)  // D2-D9
        avr_irq_register_notify(PinIrq(layout.outputs[k].port, layout.outputs[k].bit), OnOutput, (void*)intptr_t(k));
    if (board.layout == &kUno) {
        avr_irq_register_notify(PinIrq('D', IOPORT_IRQ_REG_PORT), OnPort, nullptr);
        avr_irq_register_notify(PinIrq('B', IOPORT_IRQ_REG_PORT), OnPort, &board);
    } else {
        for (int k = 0; k < 12; ++k)
            avr_irq_register_notify(PinIrq(layout.outputs[k].port, layout.outputs[k].bit), OnOutputPin,
                                    (void*)intptr_t(k));
    }

    if (!uartPath.empty() && (board.uartLog = fopen(uartPath.c_str(), "w")) != nullptr) {
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT), OnUart, nullptr);
        avr_irq_register_notify(avr_io_getirq(avr, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnUart, &board);
    }
    uart_pty_t uart{};
    uart_pty_init(avr, &uart);
    uart_pty_connect(&uart, '0');
    printf("PTY %s\n", uart.pty.slavename);
    fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    int state = cpu_Running;
    while (!stop && state != cpu_Done && state != cpu_Crashed) {
        // simavr polls the external interrupts while their pins are low and
        // then falls to real time (the Mega has eight)
        for (int i = 0; i < (board.layout == &kMega ? 8 : 2); ++i) avr_extint_set_strict_lvl_trig(avr, uint8_t(i), 0);
        for (int i = 0; i < 2000 && state != cpu_Done && state != cpu_Crashed; ++i) state = avr_run(avr);
        if (realtime) {
            const auto sim = std::chrono::nanoseconds(avr_cycles_to_nsec(avr, avr->cycle));
            const auto real = std::chrono::steady_clock::now() - start;
            if (sim > real) std::this_thread::sleep_for(sim - real);
        }
    }
    if (getenv("QUENDRIX_SIM_SPEED"))
        fprintf(stderr, "simulated %.3f s in %.3f s\n", avr_cycles_to_nsec(avr, avr->cycle) / 1e9,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // Not uart_pty_stop: its thread waits in select without a timeout and
    // would never join. Ending the process closes the line.
    if (board.record) fclose(board.record);
    if (board.uartLog) fclose(board.uartLog);
    fflush(stderr);
    _exit(state == cpu_Crashed ? 3 : 0);
}
