// Shared by the AArch64 assembly files: the landing pads of branch target
// identification and the property note that keeps the library marked.
#pragma once

#if defined(__ARM_FEATURE_BTI_DEFAULT) && __ARM_FEATURE_BTI_DEFAULT
#define VEL_ENTRY bti c
#define VEL_ROUTE bti j
#define VEL_PROPERTY_BTI 1
#else
#define VEL_ENTRY
#define VEL_ROUTE
#define VEL_PROPERTY_BTI 0
#endif
#if defined(__ARM_FEATURE_PAC_DEFAULT) && __ARM_FEATURE_PAC_DEFAULT
#define VEL_PROPERTY_PAC 2  // leaf code: nothing is signed, the note only says so
#else
#define VEL_PROPERTY_PAC 0
#endif

// The GNU property note: without it in every object the linker would drop
// BTI/PAC marking from the whole library. Also marks the stack
// non-executable.
.macro VEL_PROPERTY_NOTE
  .section .note.GNU-stack, "", %progbits
#if VEL_PROPERTY_BTI || VEL_PROPERTY_PAC
  .section .note.gnu.property, "a"
  .p2align 3
  .word 4
  .word 16
  .word 5  // NT_GNU_PROPERTY_TYPE_0
  .asciz "GNU"
  .word 0xc0000000  // GNU_PROPERTY_AARCH64_FEATURE_1_AND
  .word 4
  .word VEL_PROPERTY_BTI | VEL_PROPERTY_PAC
  .word 0
#endif
.endm
