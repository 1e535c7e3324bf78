// The stack probe the compiler calls before a function reserves more than a
// page of stack (EAX = bytes to reserve). Windows grows a thread's stack one
// guard page at a time, so every page of the new frame is touched in order
// from the top; then ESP is lowered by EAX and the call returns to its
// caller as if it had pushed nothing. Not every msvcrt.dll exports one, so
// each program and DLL of this build carries its own.
asm(R"(
    .text
    .globl __chkstk
    .def __chkstk; .scl 2; .type 32; .endef
__chkstk:
    pushl %ecx
    leal 8(%esp), %ecx         # the caller's stack pointer before the call
    cmpl $0x1000, %eax
    jb 2f
1:
    subl $0x1000, %ecx
    testl %ecx, (%ecx)         # touch the next page down
    subl $0x1000, %eax
    cmpl $0x1000, %eax
    ja 1b
2:
    subl %eax, %ecx
    testl %ecx, (%ecx)
    leal 4(%esp), %eax         # where the return address is
    movl %ecx, %esp            # the new top of the stack
    movl -4(%eax), %ecx        # ECX as the caller had it
    pushl (%eax)               # the return address, on the new top
    subl %esp, %eax            # EAX as it came in
    ret
)");
