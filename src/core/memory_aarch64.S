// memcpy_s for AArch64. Written out because the compiler, merging the
// returns of the size classes, moves dest or src into another register on
// entry and spends a move on every call; here every class keeps the
// arguments where they arrive.
//
// The success test is one chain of conditional compares and a single branch:
// dest_size <= SIZE_LIMIT, count <= dest_size, both pointers non-null and the
// count-byte runs at dest and src disjoint. With g = dest - src, the runs are
// disjoint when g - count does not borrow (dest - src >= count) and g + count
// does not exceed 2^64 (src - dest >= count; g = 0 gets that far only with
// count 0). Count 0 passes and copies nothing, as ClassifyCopy would give,
// except with dest_size 0, which its route sends on; every call the chain
// refuses goes to ClassifyCopy with the arguments in place.
//
// Then one range test of count - 32 picks 32 to 64 bytes, the widest inline
// class, in three instructions where a compare with each end takes four;
// its sign tells the shorter counts (bit tests of count, highest first: two
// pieces of the size of the highest set bit) from the longer ones (CopyLong,
// a tail call, below).

#include "core/aarch64_asm.h"

#define VEL_CLASSIFY_COPY _ZN3vel12ClassifyCopyEPvmPKvm
#define VEL_COPY_LONG _ZN3vel8CopyLongEPvmPKvm
#define VEL_COPY_RUN _ZN3vel7CopyRunEPvmPKvm
#define VEL_CALL_MEMCPY _ZN3vel10CallMemcpyEPvPKvm

// count in [\size, 2 * \size): one piece from the start, one ending at the
// last byte, in SIMD registers of width \reg (h, s, d or q).
.macro COPY_TWO_PIECES size, reg
  sub x10, x3, #\size
  ldr \reg\()0, [x2]
  ldr \reg\()1, [x2, x10]
  str \reg\()0, [x0]
  str \reg\()1, [x0, x10]
  mov w0, #0
  ret
.endm

  .text
  .p2align 6
  .globl memcpy_s
  .type memcpy_s, %function
memcpy_s:
  .cfi_startproc
  VEL_ENTRY
  tst x1, #0xffffffff80000000      // eq: dest_size <= SIZE_LIMIT
  ccmp x3, x1, #2, eq              // ls: count <= dest_size
  ccmp x0, #0, #4, ls              // ne: dest non-null
  ccmp x2, #0, #4, ne              // ne: src non-null
  sub x9, x0, x2
  ccmp x9, x3, #0, ne              // hs: dest - src >= count
  ccmn x9, x3, #2, hs              // ls: src - dest >= count
  b.hi VEL_CLASSIFY_COPY
  // The copy itself, also jumped to by strcpy_s (copy_aarch64.S) once its
  // checks have passed: x0 = dest, x2 = src, x3 = count, and x1 non-zero
  // unless count 0 is to be refused as memcpy_s refuses it. Direct branches
  // land here, so no landing pad.
  .globl VEL_COPY_RUN
  .hidden VEL_COPY_RUN
  .type VEL_COPY_RUN, %function
VEL_COPY_RUN:
  sub x10, x3, #32
  cmp x10, #32
  b.hi 1f
  // 32 to 64 bytes: the first 32 and the last 32.
  add x11, x2, x10
  add x12, x0, x10
  ldp q0, q1, [x2]
  ldp q2, q3, [x11]
  stp q0, q1, [x0]
  stp q2, q3, [x12]
  mov w0, #0
  ret
1:
  tbz x10, #63, VEL_COPY_LONG      // count > 64 (count <= SIZE_LIMIT here)
  tbnz x3, #4, 16f
  tbnz x3, #3, 8f
  tbnz x3, #2, 4f
  tbnz x3, #1, 2f
  cbz x3, 0f
  ldrb w10, [x2]
  strb w10, [x0]
  mov w0, #0
  ret
0:
  cbz x1, VEL_CLASSIFY_COPY        // dest_size 0 is out of range
  mov w0, #0
  ret
16:
  COPY_TWO_PIECES 16, q
8:
  COPY_TWO_PIECES 8, d
4:
  COPY_TWO_PIECES 4, s
2:
  COPY_TWO_PIECES 2, h
  .cfi_endproc
  .size memcpy_s, . - memcpy_s
  .size VEL_COPY_RUN, . - VEL_COPY_RUN

// \blocks 32-byte blocks from the start (x2 to x0) and as many ending at the
// last byte (x4 to x5), each a register pair loaded and stored in turn: the
// runs do not overlap.
.macro COPY_BLOCKS blocks
  .set vel_i, 0
  .rept \blocks
    ldp q0, q1, [x2, #(32 * vel_i)]
    stp q0, q1, [x0, #(32 * vel_i)]
    .set vel_i, vel_i + 1
  .endr
  .set vel_i, \blocks
  .rept \blocks
    ldp q0, q1, [x4, #(-32 * vel_i)]
    stp q0, q1, [x5, #(-32 * vel_i)]
    .set vel_i, vel_i - 1
  .endr
  mov w0, #0
  ret
.endm

// CopyLong (short_copy.h): count > 64 bytes between runs that do not
// overlap, with memcpy_s's arguments, and 0 to return. Up to 512 bytes the
// first and the last 64, 128 or 256 (which cover a count up to twice that),
// past that the C library's memcpy, through a C++ routine that keeps the
// frame the call needs out of this one. Reached by direct branches only.
  .globl VEL_COPY_LONG
  .hidden VEL_COPY_LONG
  .type VEL_COPY_LONG, %function
VEL_COPY_LONG:
  .cfi_startproc
  cmp x3, #128
  b.hi 1f
  add x4, x2, x3
  add x5, x0, x3
  COPY_BLOCKS 2
1:
  cmp x3, #512
  b.hi 3f
  add x4, x2, x3
  add x5, x0, x3
  cmp x3, #256
  b.hi 2f
  COPY_BLOCKS 4
2:
  COPY_BLOCKS 8
3:
  mov x1, x2
  mov x2, x3
  b VEL_CALL_MEMCPY
  .cfi_endproc
  .size VEL_COPY_LONG, . - VEL_COPY_LONG

  VEL_PROPERTY_NOTE
