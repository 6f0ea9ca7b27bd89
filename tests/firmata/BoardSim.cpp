// A simulated Arduino for the tests: an ATmega328P at 16 MHz in simavr running
// a StandardFirmata build, UART0 on a pseudo-terminal (simavr's uart_pty), and
// a circuit between its pins. Prints "PTY <path>" once the line is there and
// records every change of the twelve outputs with the simulated time.
//
//   firmata_board_sim --hex FILE [--circuit loopback|inverter|open]
//                     [--record FILE] [--realtime]
//   firmata_board_sim --echo | --silent    (a pseudo-terminal, no board)
//
// The circuit: outputs D2-D9 (A1.0-A1.7) drive the inputs A0-A7 (E1.0-E1.7),
// A0-A5 as digital pins and through the ADC, A6 and A7 through the ADC only;
// D10-D13 (A3) drive nothing. The record has one line per change:
// "<nanoseconds> <A1 A3 as three hex digits>".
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

struct Board {
    avr_t* avr = nullptr;
    Wiring wiring = Wiring::Loopback;
    unsigned outputs = 0;  // A1 bits 0-7, A3 bits 8-11
    bool known = false;
    FILE* record = nullptr;
    avr_irq_t* portC[6] = {};
    avr_irq_t* adc[8] = {};
};
Board board;

// The inputs follow output k (D2+k) at once: a wire or an inverter.
void Drive(int k, bool out) {
    if (board.wiring == Wiring::Open) return;
    const bool in = board.wiring == Wiring::Inverter ? !out : out;
    if (k < 6) avr_raise_irq(board.portC[k], in ? 1 : 0);
    avr_raise_irq(board.adc[k], in ? 5000 : 0);
}

void OnOutput(avr_irq_t*, uint32_t value, void* param) {
    const int bit = int(intptr_t(param));  // 0-11: A1.0-A3.3 (D2-D13)
    const unsigned before = board.outputs;
    if (value)
        board.outputs |= 1u << bit;
    else
        board.outputs &= ~(1u << bit);
    if (bit < 8) Drive(bit, value != 0);
    if (board.record && (board.outputs != before || !board.known)) {
        fprintf(board.record, "%llu %03X\n", (unsigned long long)avr_cycles_to_nsec(board.avr, board.avr->cycle),
                board.outputs);
        fflush(board.record);
    }
    board.known = true;
}

avr_irq_t* PinIrq(char port, int bit) { return avr_io_getirq(board.avr, AVR_IOCTL_IOPORT_GETIRQ(port), bit); }

// A pseudo-terminal that answers nothing, or sends back what it gets.
int RunPty(bool echo) {
    int master = -1, slave = -1;
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
    termios tio{};
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    printf("PTY %s\n", name);
    fflush(stdout);
    while (!stop) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        unsigned char buf[256];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));  // nobody on the other side yet
            continue;
        }
        if (echo && write(master, buf, size_t(n)) != n) break;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string hex, recordPath;
    bool realtime = false;
    int pty = 0;  // 1 silent, 2 echo
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hex" && i + 1 < argc)
            hex = argv[++i];
        else if (a == "--record" && i + 1 < argc)
            recordPath = argv[++i];
        else if (a == "--circuit" && i + 1 < argc) {
            const std::string c = argv[++i];
            board.wiring = c == "inverter" ? Wiring::Inverter : c == "open" ? Wiring::Open : Wiring::Loopback;
        } else if (a == "--realtime")
            realtime = true;
        else if (a == "--silent")
            pty = 1;
        else if (a == "--echo")
            pty = 2;
        else {
            fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);
    signal(SIGPIPE, SIG_IGN);
    if (pty) return RunPty(pty == 2);

    ihex_chunk_p chunks = nullptr;
    const int count = read_ihex_chunks(hex.c_str(), &chunks);
    if (count <= 0) {
        fprintf(stderr, "cannot read %s\n", hex.c_str());
        return 2;
    }
    board.avr = avr_make_mcu_by_name("atmega328p");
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

    for (int k = 0; k < 6; ++k) board.portC[k] = PinIrq('C', k);
    for (int k = 0; k < 8; ++k) board.adc[k] = avr_io_getirq(avr, AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0 + k);
    // The driven pins are outside: a pull-up does not override them.
    avr_ioport_external_t ext{};
    ext.name = 'C';
    ext.mask = 0x3F;
    ext.value = board.wiring == Wiring::Inverter ? 0x3F : 0;
    if (board.wiring != Wiring::Open) avr_ioctl(avr, AVR_IOCTL_IOPORT_SET_EXTERNAL('C'), &ext);
    for (int k = 0; k < 8; ++k) Drive(k, false);
    for (int bit = 0; bit < 12; ++bit) {
        const int pin = 2 + bit;  // D2-D13
        avr_irq_register_notify(pin < 8 ? PinIrq('D', pin) : PinIrq('B', pin - 8), OnOutput, (void*)intptr_t(bit));
    }

    uart_pty_t uart{};
    uart_pty_init(avr, &uart);
    uart_pty_connect(&uart, '0');
    printf("PTY %s\n", uart.pty.slavename);
    fflush(stdout);

    const auto start = std::chrono::steady_clock::now();
    int state = cpu_Running;
    while (!stop && state != cpu_Done && state != cpu_Crashed) {
        // simavr polls INT0/INT1 while D2/D3 are low and then falls to real time
        avr_extint_set_strict_lvl_trig(avr, 0, 0);
        avr_extint_set_strict_lvl_trig(avr, 1, 0);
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
    uart_pty_stop(&uart);
    if (board.record) fclose(board.record);
    return state == cpu_Crashed ? 3 : 0;
}
