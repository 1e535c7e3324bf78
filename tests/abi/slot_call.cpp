#include "slot_call.h"

#include <cstddef>

#include "system.h"

namespace {

// The block the assembly below reads and fills; its offsets are spelled out
// there, so they are pinned here.
struct RawCall {
  const void* function;
  void* self;
  uint32_t count;
  uint32_t words[abi::kMaxCallWords];
  uint32_t floatAnswer;
  uint32_t spare;
  uint32_t eax;
  uint32_t edx;
  int32_t popped;
  float st0;
  uint32_t faulted;
  int32_t skew;       // kStackAsItComes, or ESP mod 16 wanted at the call
  uint32_t measured;  // ESP mod 16 at the call
};
static_assert(offsetof(RawCall, count) == 8, "");
static_assert(offsetof(RawCall, words) == 12, "");
static_assert(offsetof(RawCall, floatAnswer) == 44, "");
static_assert(offsetof(RawCall, spare) == 48, "");
static_assert(offsetof(RawCall, eax) == 52, "");
static_assert(offsetof(RawCall, popped) == 60, "");
static_assert(offsetof(RawCall, st0) == 64, "");
static_assert(offsetof(RawCall, faulted) == 68, "");
static_assert(offsetof(RawCall, skew) == 72, "");
static_assert(offsetof(RawCall, measured) == 76, "");

}  // namespace

extern "C" {
void __cdecl AbiCallRaw(RawCall* call);
void AbiCallRecover();
// The frame of the call in progress, for the fault filter.
uint32_t AbiCallFrame = 0;
}

// ESI holds the stack pointer just before the call and survives it (callee
// saved), so ESP - ESI afterwards is what the callee popped. Sixteen spare
// words sit above the arguments. A pinned call first lowers ESP so that,
// once the spare words (64 bytes, a multiple of 16) and the arguments are
// pushed, ESP mod 16 is the skew asked for; ESP mod 16 is then taken just
// before the call. The frame is restored from EBP whatever the callee did to
// ESP.
asm(R"(
  .text
  .globl _AbiCallRaw
  .globl _AbiCallRecover
_AbiCallRaw:
  pushl %ebp
  movl %esp, %ebp
  pushl %ebx
  pushl %esi
  pushl %edi
  movl 8(%ebp), %ebx
  movl %ebp, _AbiCallFrame
  movl 72(%ebx), %edx
  testl %edx, %edx
  js 5f
  movl 8(%ebx), %ecx
  leal 64(%edx,%ecx,4), %ecx
  movl %esp, %eax
  subl %ecx, %eax
  andl $-16, %eax
  addl %ecx, %eax
  movl %eax, %esp
5:
  movl $16, %ecx
  movl 48(%ebx), %eax
1:
  pushl %eax
  decl %ecx
  jnz 1b
  movl 8(%ebx), %ecx
2:
  testl %ecx, %ecx
  jz 3f
  pushl 8(%ebx,%ecx,4)
  decl %ecx
  jmp 2b
3:
  movl 4(%ebx), %ecx
  movl 0(%ebx), %eax
  movl %esp, %esi
  movl %esi, %edx
  andl $15, %edx
  movl %edx, 76(%ebx)
  call *%eax
  movl %esp, %edi
  subl %esi, %edi
  movl 8(%ebp), %ebx
  movl %eax, 52(%ebx)
  movl %edx, 56(%ebx)
  movl %edi, 60(%ebx)
  cmpl $0, 44(%ebx)
  je 4f
  fstps 64(%ebx)
4:
  leal -12(%ebp), %esp
  popl %edi
  popl %esi
  popl %ebx
  popl %ebp
  ret
_AbiCallRecover:
  movl 8(%ebp), %ebx
  movl $1, 68(%ebx)
  fninit
  jmp 4b
)");

namespace abi {
namespace {

bool callActive = false;
uint32_t lastFaultCode = 0;

// x86 CONTEXT offsets of the registers the filter rewrites.
constexpr size_t kContextEbp = 0xB4;
constexpr size_t kContextEip = 0xB8;
constexpr size_t kContextEsp = 0xC4;

// Unhandled-exception filter: a fault during CallRaw resumes at the
// recovery label with the caller's frame; any other fault ends the program.
long __stdcall ResumeAfterFault(void** pointers) {
  if (!callActive) return 0;  // EXCEPTION_CONTINUE_SEARCH
  lastFaultCode = *static_cast<uint32_t*>(pointers[0]);
  uint8_t* context = static_cast<uint8_t*>(pointers[1]);
  *reinterpret_cast<uint32_t*>(context + kContextEbp) = AbiCallFrame;
  *reinterpret_cast<uint32_t*>(context + kContextEsp) = AbiCallFrame - 64;
  *reinterpret_cast<uint32_t*>(context + kContextEip) =
      reinterpret_cast<uint32_t>(&AbiCallRecover);
  return -1;  // EXCEPTION_CONTINUE_EXECUTION
}

}  // namespace

void InstallFaultRecovery() {
  if (System().SetUnhandledExceptionFilter) {
    System().SetUnhandledExceptionFilter(reinterpret_cast<void*>(&ResumeAfterFault));
  }
}

CallOutcome CallRaw(const void* function, void* self, const uint32_t* words, int count,
                    bool floatAnswer, void* spare, int skew) {
  RawCall call = {};
  call.function = function;
  call.self = self;
  call.count = count < 0 ? 0 : (count > kMaxCallWords ? kMaxCallWords : count);
  for (uint32_t i = 0; i < call.count; ++i) call.words[i] = words[i];
  call.floatAnswer = floatAnswer ? 1 : 0;
  call.spare = reinterpret_cast<uint32_t>(spare);
  call.skew = skew < 0 ? kStackAsItComes : (skew & 12);
  callActive = true;
  AbiCallRaw(&call);
  callActive = false;
  CallOutcome outcome;
  outcome.eax = call.eax;
  outcome.edx = call.edx;
  outcome.st0 = call.st0;
  outcome.popped = call.popped;
  outcome.faulted = call.faulted != 0;
  outcome.faultCode = outcome.faulted ? lastFaultCode : 0;
  outcome.stackSkew = call.measured;
  return outcome;
}

}  // namespace abi
