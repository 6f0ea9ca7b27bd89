// SPDX-License-Identifier: GPL-3.0-or-later
// Child processes as the simulators run: arguments reach the program as they
// are (no shell), the line pipes on descriptors 3 and 4, the output drained,
// and a stop that leaves nothing of the child's group running.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/linux/ChildProcessLinux.h"

namespace {
ChildCommand Shell(std::string script, bool pipes = false) { return {"sh", {"-c", std::move(script)}, {}, pipes}; }

bool Gone(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// A process group is empty when no member is left to signal. Members whose
// leader ended are reaped by init, a moment later.
bool GroupGone(int pgid) {
    for (int i = 0; i < 500; ++i) {
        if (kill(-pgid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
}  // namespace

TEST(ChildProcess, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    const std::string odd = "a b; $(echo x) `id` \"q\" 'r' * \\ |&>";
    ChildStart start = StartLinuxChildProcess({"printf", {"[%s]\\n", odd, ""}, {}, false});
    ASSERT_TRUE(start.Process) << start.Reason;
    ASSERT_TRUE(start.Process->WaitForEnd(5000));
    EXPECT_TRUE(start.Process->End().Exited);
    EXPECT_EQ(start.Process->End().Status, 0);
    EXPECT_EQ(start.Process->TakeOutput(), "[" + odd + "]\n[]\n");
}

TEST(ChildProcess, LinesGoOnDescriptorThreeAndComeBackOnFourWhileOutputIsDrained) {
    // Much output before each answer: a child blocked on a full output pipe
    // would never answer.
    ChildStart start = StartLinuxChildProcess(
        Shell("while read l <&3; do i=0; while [ $i -lt 2000 ]; do echo noise$i; echo err$i >&2; i=$((i+1)); done; "
              "echo \"got $l\" >&4; done",
              true));
    ASSERT_TRUE(start.Process) << start.Reason;
    ChildProcess& child = *start.Process;
    for (const char* word : {"eins", "zwei", "drei"}) {
        std::string reason, line;
        ASSERT_TRUE(child.Send(std::string(word) + "\n", 1000, reason)) << reason;
        ASSERT_EQ(child.ReadLine(line, 10000), ChildReply::Line);
        EXPECT_EQ(line, std::string("got ") + word);
    }
    const std::string output = child.TakeOutput();
    EXPECT_NE(output.find("noise1999\n"), std::string::npos);
    EXPECT_NE(output.find("err1999\n"), std::string::npos);
    // Closing its input ends the loop; the reply pipe then reads as ended.
    child.CloseInput();
    std::string line;
    EXPECT_EQ(child.ReadLine(line, 5000), ChildReply::Ended);
    EXPECT_TRUE(child.WaitForEnd(5000));
    EXPECT_EQ(child.End().Status, 0);
}

TEST(ChildProcess, ASilentChildTimesOutAndAnEndedOneRefusesLines) {
    ChildStart start = StartLinuxChildProcess(Shell("read l <&3; exit 3", true));
    ASSERT_TRUE(start.Process) << start.Reason;
    std::string line, reason;
    EXPECT_EQ(start.Process->ReadLine(line, 50), ChildReply::TimedOut);
    ASSERT_TRUE(start.Process->Send("x\n", 1000, reason)) << reason;
    EXPECT_EQ(start.Process->ReadLine(line, 5000), ChildReply::Ended);
    ASSERT_TRUE(start.Process->WaitForEnd(5000));
    EXPECT_EQ(start.Process->End().Status, 3);
    // Writing to a child that is gone fails with a text, and no SIGPIPE ends us.
    EXPECT_FALSE(start.Process->Send("y\n", 100, reason));
    EXPECT_FALSE(reason.empty());
    // Once the child is gone a broken pipe of ours acts as before: nothing
    // of the signal stays blocked or pending.
    start.Process.reset();
    sigset_t mask, pending;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&mask, SIGPIPE));
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(ChildProcess, StopEndsTheWholeGroupEvenAChildThatIgnoresSigterm) {
    ChildStart start = StartLinuxChildProcess(Shell("trap '' TERM; sleep 100 & sleep 100 & wait"));
    ASSERT_TRUE(start.Process) << start.Reason;
    const int pid = start.Process->ProcessId();
    // the group is the child's own, not ours
    EXPECT_EQ(getpgid(pid), pid);
    EXPECT_NE(getpgid(0), pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the sleeps have started
    start.Process->Stop();
    EXPECT_TRUE(Gone(pid));
    EXPECT_TRUE(GroupGone(pid));
    EXPECT_EQ(start.Process->End().Signal, SIGKILL);
}

TEST(ChildProcess, GoingAwayStopsTheChild) {
    int pid = 0;
    {
        ChildStart start = StartLinuxChildProcess(Shell("sleep 100"));
        ASSERT_TRUE(start.Process) << start.Reason;
        pid = start.Process->ProcessId();
    }
    EXPECT_TRUE(Gone(pid));
    EXPECT_TRUE(GroupGone(pid));
}

TEST(ChildProcess, AProgramThatIsNotInstalledIsSaidSo) {
    for (const char* program : {"quendrix-kein-solches-programm", "/nicht/da/vvp"}) {
        ChildStart start = StartLinuxChildProcess({program, {}, {}, false});
        EXPECT_FALSE(start.Process);
        EXPECT_TRUE(start.NotFound) << program;
        EXPECT_NE(start.Reason.find(program), std::string::npos) << start.Reason;
    }
    // a working folder that does not exist: the exec fails in the child and says why
    ChildStart start = StartLinuxChildProcess({"true", {}, "/nicht/da", false});
    EXPECT_FALSE(start.Process);
    EXPECT_NE(start.Reason.find("ENOENT"), std::string::npos) << start.Reason;
}

TEST(ChildProcess, TheChildSeesOnlyItsOwnDescriptors) {
    // a descriptor of ours without close-on-exec must not leak into the child
    const int leaked = dup(1);
    ASSERT_GE(leaked, 0);
    ChildStart start = StartLinuxChildProcess({"ls", {"/proc/self/fd"}, {}, true});
    close(leaked);
    ASSERT_TRUE(start.Process) << start.Reason;
    ASSERT_TRUE(start.Process->WaitForEnd(5000));
    // 0-4, and the one ls opened to read the folder
    EXPECT_EQ(start.Process->TakeOutput(), "0\n1\n2\n3\n4\n5\n");
}
