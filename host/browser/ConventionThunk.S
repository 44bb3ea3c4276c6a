# MorvaneCallThroughThunk(ThunkCall* call): calls call->function with
# call->wordCount argument words, as a browser built with another compiler
# may call it: the stack at the call aligned to 4 bytes only, and EBX, ESI,
# EDI and EBP holding sentinel values. Records EAX, how many bytes of the
# arguments the callee took off the stack, and which of the four registers
# it did not give back. See ConventionCheck.h for the record's layout.
#
# The frame is found again after the call through `anchor`, not through a
# register, since the callee may have changed any of them. A call nested in
# the callee (the plug-in calling the browser, which calls the plug-in)
# saves the outer anchor on the stack and puts it back before returning.
# The browser calls the plug-in on one thread only.

    .intel_syntax noprefix

    .set CALL_FUNCTION, 0
    .set CALL_WORDS, 4
    .set CALL_WORD_COUNT, 8
    .set CALL_EAX, 12
    .set CALL_POPPED, 16
    .set CALL_CHANGED, 20
    .set CALL_EXPECTED_ESP, 24

    .set SENTINEL_EBX, 0xEB5E0001
    .set SENTINEL_ESI, 0x515E0002
    .set SENTINEL_EDI, 0xD15E0003
    .set SENTINEL_EBP, 0xB95E0004

    .bss
    .balign 4
anchor:
    .space 4
espAfterCall:
    .space 4
eaxAfterCall:
    .space 4

    .text
    .globl _MorvaneCallThroughThunk
    .def _MorvaneCallThroughThunk; .scl 2; .type 32; .endef
_MorvaneCallThroughThunk:
    push ebp
    push ebx
    push esi
    push edi
    mov eax, [esp + 20]
    push dword ptr [anchor]
    push eax
    mov [anchor], esp

    # The arguments go below a gap, starting 4 bytes past a 16-byte boundary.
    mov ecx, [eax + CALL_WORD_COUNT]
    lea edx, [ecx * 4]
    mov ebx, esp
    sub ebx, edx
    sub ebx, 32
    and ebx, -16
    add ebx, 4
    mov [eax + CALL_EXPECTED_ESP], ebx
    mov esp, ebx
    mov esi, [eax + CALL_WORDS]
    mov edi, esp
    cld
    rep movsd

    mov eax, [eax + CALL_FUNCTION]
    mov ebx, SENTINEL_EBX
    mov esi, SENTINEL_ESI
    mov edi, SENTINEL_EDI
    mov ebp, SENTINEL_EBP
    call eax

    mov [espAfterCall], esp
    mov [eaxAfterCall], eax
    mov esp, [anchor]
    mov eax, [esp]
    xor ecx, ecx
    cmp ebx, SENTINEL_EBX
    je 1f
    or ecx, 1
1:  cmp esi, SENTINEL_ESI
    je 2f
    or ecx, 2
2:  cmp edi, SENTINEL_EDI
    je 3f
    or ecx, 4
3:  cmp ebp, SENTINEL_EBP
    je 4f
    or ecx, 8
4:  mov [eax + CALL_CHANGED], ecx
    mov ecx, [espAfterCall]
    sub ecx, [eax + CALL_EXPECTED_ESP]
    mov [eax + CALL_POPPED], ecx
    mov ecx, [eaxAfterCall]
    mov [eax + CALL_EAX], ecx

    pop eax
    pop dword ptr [anchor]
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
