// strcpy_s for AArch64. The common text ends within 64 bytes of the aligned
// block that holds its start; this measures such a text and hands it to
// memcpy_s's copy (CopyRun) with nothing moved, where the compiler's form
// spends moves to keep dest, dest_size and src out of the registers its
// scan uses. Everything else goes on in C++ (copy.cpp) with the arguments in
// place: calls refused, texts that do not fit or overlap (StrcpyGeneral,
// which classifies them from the start) and texts longer than the blocks
// scanned here (StrcpyPast, which scans on from the next block).
//
// The scan reads whole aligned 16-byte blocks, which never straddle a page:
// the first, then each next one only while it starts inside dest_size. With
// r = dest_size counted from the first block's start, r > 64 puts the next
// three inside at once, and a terminator found in them then fits; otherwise
// each block is tested against r, and each text found against dest_size.

#include "core/aarch64_asm.h"

#define VEL_COPY_RUN _ZN3vel7CopyRunEPvmPKvm
#define VEL_STRCPY_GENERAL _ZN3vel13StrcpyGeneralEPcmPKc
#define VEL_STRCPY_PAST _ZN3vel10StrcpyPastEPcmPKcm

// Syndrome of aligned block \k (x9 = the first block) in x13, 4 bits a byte,
// set where the byte is 0; to \found when there is one.
.macro SCAN_BLOCK k, found
  ldr q0, [x9, #(16 * \k)]
  cmeq v0.16b, v0.16b, #0
  shrn v0.8b, v0.8h, #4
  fmov x13, d0
  cbnz x13, \found
.endm

// The terminator in block \k, from the syndrome in x13 (block 0: shifted to
// the start): x3 = length + 1, the bytes to copy. \checked: the fit is not
// known yet. Then the overlap test of the two runs of x3 bytes, as memcpy_s
// makes it (x14 = dest - src), and the copy.
.macro FOUND k, checked
  rbit x13, x13
  clz x13, x13
  .if \k == 0
    lsr x3, x13, #2
    add x3, x3, #1
  .else
    add x3, x12, x13, lsr #2
    add x3, x3, #(16 * \k + 1)
  .endif
  .if \checked
    cmp x3, x1
    b.hi VEL_STRCPY_GENERAL          // the text does not fit
  .endif
  sub x14, x0, x2
  cmp x14, x3
  ccmn x14, x3, #2, hs
  b.ls VEL_COPY_RUN
  b VEL_STRCPY_GENERAL               // the runs overlap
.endm

  .text
  .p2align 6
  .globl strcpy_s
  .type strcpy_s, %function
strcpy_s:
  .cfi_startproc
  VEL_ENTRY
  tst x1, #0xffffffff80000000        // eq: dest_size <= SIZE_LIMIT
  ccmp x1, #0, #4, eq                // ne: dest_size != 0
  ccmp x0, #0, #4, ne                // ne: dest non-null
  ccmp x2, #0, #4, ne                // ne: src non-null
  ccmp x0, x2, #4, ne                // ne: dest != src
  b.eq VEL_STRCPY_GENERAL
  and x9, x2, #-16
  ldr q0, [x9]
  sub x12, x9, x2                    // the first block from the start, <= 0
  cmeq v0.16b, v0.16b, #0
  sub x10, x1, x12                   // r
  shrn v0.8b, v0.8h, #4
  lsl x11, x2, #2                    // lsr takes the 4 bits a byte modulo 64
  fmov x13, d0
  lsr x13, x13, x11
  cmp x10, #64
  b.ls 20f
  cbnz x13, 10f
  SCAN_BLOCK 1, 11f
  SCAN_BLOCK 2, 12f
  SCAN_BLOCK 3, 13f
  add x3, x9, #64
  b VEL_STRCPY_PAST
10:
  FOUND 0, 0
11:
  FOUND 1, 0
12:
  FOUND 2, 0
13:
  FOUND 3, 0

  // r <= 64: each block against r, each text against dest_size; a bound
  // reached before the terminator is a text that does not fit.
20:
  cbnz x13, 30f
  cmp x10, #16
  b.ls VEL_STRCPY_GENERAL
  SCAN_BLOCK 1, 31f
  cmp x10, #32
  b.ls VEL_STRCPY_GENERAL
  SCAN_BLOCK 2, 32f
  cmp x10, #48
  b.ls VEL_STRCPY_GENERAL
  SCAN_BLOCK 3, 33f
  b VEL_STRCPY_GENERAL
30:
  FOUND 0, 1
31:
  FOUND 1, 1
32:
  FOUND 2, 1
33:
  FOUND 3, 1
  .cfi_endproc
  .size strcpy_s, . - strcpy_s

  VEL_PROPERTY_NOTE
