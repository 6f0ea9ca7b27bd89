// SPDX-License-Identifier: GPL-3.0-or-later
// What the guest of the virtual-machine test needs beyond busybox:
//   vm_helper setcap FILE   gives FILE the right cap_sys_rawio+ep (as setcap does)
//   vm_helper hold DEVICE   opens and claims a parport device exclusively until killed
//   vm_helper inb PORT      prints the byte at an I/O port (root), e.g. the data register
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/ppdev.h>
#include <sys/io.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int Fail(const char* what) {
    std::fprintf(stderr, "vm_helper: %s: %s\n", what, std::strerror(errno));
    return 1;
}

int SetRawIoCapability(const char* file) {
    vfs_cap_data cap{};
    cap.magic_etc = VFS_CAP_REVISION_2 | VFS_CAP_FLAGS_EFFECTIVE;
    cap.data[CAP_SYS_RAWIO / 32].permitted = 1u << (CAP_SYS_RAWIO % 32);
    if (setxattr(file, "security.capability", &cap, XATTR_CAPS_SZ_2, 0) != 0) return Fail(file);
    return 0;
}

int Hold(const char* device) {
    const int fd = open(device, O_RDWR);
    if (fd < 0) return Fail(device);
    if (ioctl(fd, PPEXCL) != 0) return Fail("PPEXCL");
    if (ioctl(fd, PPCLAIM) != 0) return Fail("PPCLAIM");
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) pause();  // until a signal ends the process
}

int ReadPortByte(const char* text) {
    const unsigned long port = std::strtoul(text, nullptr, 0);
    if (port > 0xFFFF || ioperm(port, 1, 1) != 0) return Fail("ioperm");
    std::printf("%d\n", inb(uint16_t(port)));
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc == 3 ? argv[1] : "";
    if (what == "setcap") return SetRawIoCapability(argv[2]);
    if (what == "hold") return Hold(argv[2]);
    if (what == "inb") return ReadPortByte(argv[2]);
    std::fprintf(stderr, "usage: vm_helper setcap FILE | hold DEVICE | inb PORT\n");
    return 2;
}
