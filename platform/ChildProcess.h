// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A program of the system run as a child process, never through a shell: it
// gets its own process group, an empty standard input, and its standard
// output and error are drained into one text. Optionally two pipes speak a
// line protocol with it: the child reads our lines on its descriptor 3 and
// writes its answers on descriptor 4. Errors come back as German text, made
// once by the backend.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ChildCommand {
    std::string Program;                 // a path, or a name looked up in PATH
    std::vector<std::string> Arguments;  // without the program itself
    std::string Folder;                  // the child's working folder; empty: ours
    bool LinePipes = false;              // descriptors 3 and 4 for the line protocol
};

// How a child ended, once it has.
struct ChildEnd {
    bool Exited = false;  // exited by itself with Status
    int Status = 0;
    int Signal = 0;  // else ended by this signal
};

enum class ChildReply { Line, TimedOut, Ended };

class ChildProcess {
public:
    // Going away stops the child as Stop() does.
    virtual ~ChildProcess() = default;

    // Writes text to the child's descriptor 3, waiting up to timeoutMs while
    // its pipe is full. False when the child no longer reads (it ended) or
    // the wait ran out; reason says which.
    virtual bool Send(std::string_view text, int timeoutMs, std::string& reason) = 0;
    // Closes descriptor 3: the child reads its end.
    virtual void CloseInput() = 0;
    // The next line the child writes on descriptor 4 (without its line break),
    // waiting up to timeoutMs; its output is drained meanwhile. Ended when it
    // closed the descriptor (it ended, or will).
    virtual ChildReply ReadLine(std::string& line, int timeoutMs) = 0;
    // Waits up to timeoutMs for the child to end by itself, draining its
    // output. False when it still runs.
    virtual bool WaitForEnd(int timeoutMs) = 0;
    // Whether it has ended, and how; meaningful after WaitForEnd or Stop
    // returned, or ReadLine said Ended.
    virtual bool HasEnded() = 0;
    virtual ChildEnd End() const = 0;
    // What the child wrote on its standard output and error since the last
    // call (bounded: beyond a limit only the count of bytes left out is said).
    virtual std::string TakeOutput() = 0;
    // Ends the child and everything in its group: SIGTERM, after a short
    // grace SIGKILL, and waits for it. Nothing of it is left running.
    virtual void Stop() = 0;
    virtual int ProcessId() const = 0;
};

// What starting a child gave: the process, or why not. NotFound: the program
// is not installed (not in PATH, or the path does not exist).
struct ChildStart {
    std::unique_ptr<ChildProcess> Process;
    bool NotFound = false;
    std::string Reason;
};
