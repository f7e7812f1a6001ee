// Fixed-size fast paths for AArch64. The count picks, through a table with
// one entry per count, a straight-line sequence of loads and stores for
// exactly that count.
//
// The success test is one chain of conditional compares. On the copy side one
// mask test covers count < 128, both pointers multiples of 8 and, for the Asm
// form, dest_size <= SIZE_LIMIT. The mask test writes its result, 0 on the
// fast path, to x0, which is then the return value: the wide routes address
// the destination as src + (dest - src). The tables are indexed by the count
// itself, which saves computing count - 1 on the fast path: entry 0 sends a
// zero count to the classifier (exactly where the exact test would send it),
// entries past the inline range go to CopyLong or FillLong. Every call the
// chain turns away goes to an exact second test, which sends valid calls on
// (misaligned pointers to the byte route, counts above the inline range to
// CopyLong or FillLong) and failing ones to the shared classifier, so results
// and clearing are those of memcpy_s and memset_s.
//
// The tables hold 32-bit offsets from their own start, so they need no
// relocation when the library is loaded and stay in shared read-only pages.
// Each route is a sized symbol of its own, so that profilers can tell them
// apart.

#include "core/aarch64_asm.h"

// Shared C++ routines (src/core/memory.h), reached by tail calls with the
// caller's arguments still in place.
#define VEL_CLASSIFY_COPY _ZN3vel12ClassifyCopyEPvmPKvm
#define VEL_COPY_LONG _ZN3vel8CopyLongEPvmPKvm
#define VEL_CLASSIFY_FILL _ZN3vel12ClassifyFillEPvmim
#define VEL_FILL_LONG _ZN3vel8FillLongEPvmim

// ---------------------------------------------------------------- pieces --

// One piece of \size bytes (1, 2, 4, 8 or 16) in scratch register set \slot.
.macro LOAD_PIECE size, slot, base, off
  .if \size == 1
    ldrb w1\slot, [\base, #\off]
  .elseif \size == 2
    ldrh w1\slot, [\base, #\off]
  .elseif \size == 4
    ldr w1\slot, [\base, #\off]
  .elseif \size == 8
    ldr x1\slot, [\base, #\off]
  .else
    ldr q\slot, [\base, #\off]
  .endif
.endm

.macro STORE_PIECE size, slot, base, off
  .if \size == 1
    strb w1\slot, [\base, #\off]
  .elseif \size == 2
    strh w1\slot, [\base, #\off]
  .elseif \size == 4
    str w1\slot, [\base, #\off]
  .elseif \size == 8
    str x1\slot, [\base, #\off]
  .else
    str q\slot, [\base, #\off]
  .endif
.endm

// 16-byte blocks 0 .. \blocks - 1 in q0..q3, in pairs where they pair.
.macro LOAD_BLOCKS blocks, base
  .if \blocks >= 2
    ldp q0, q1, [\base]
  .elseif \blocks == 1
    ldr q0, [\base]
  .endif
  .if \blocks == 4
    ldp q2, q3, [\base, #32]
  .elseif \blocks == 3
    ldr q2, [\base, #32]
  .endif
.endm

.macro STORE_BLOCKS blocks, base
  .if \blocks >= 2
    stp q0, q1, [\base]
  .elseif \blocks == 1
    str q0, [\base]
  .endif
  .if \blocks == 4
    stp q2, q3, [\base, #32]
  .elseif \blocks == 3
    str q2, [\base, #32]
  .endif
.endm

// Smallest of 1, 2, 4, 8, 16 that is >= n, and largest of 1, 2, 4, 8 <= n.
.macro SET_COVERING name, n
  .if \n <= 1
    .set \name, 1
  .elseif \n <= 2
    .set \name, 2
  .elseif \n <= 4
    .set \name, 4
  .elseif \n <= 8
    .set \name, 8
  .else
    .set \name, 16
  .endif
.endm

.macro SET_WITHIN name, n
  .if \n >= 8
    .set \name, 8
  .elseif \n >= 4
    .set \name, 4
  .elseif \n >= 2
    .set \name, 2
  .else
    .set \name, 1
  .endif
.endm

// ---------------------------------------------------------------- routes --

// A local, sized code symbol: ROUTE name ... END_ROUTE name.
.macro ROUTE name
  .type \name, %function
\name:
.endm

.macro END_ROUTE name
  .size \name, . - \name
.endm

// Jumps to the route that entry \index (a register) of \table names. adrp
// reaches the table wherever the linker puts it (adr would reach only 1 MiB);
// the tables it is used with start a page each, so adrp alone gives the
// address, without the add of its low bits, which saves an instruction on
// every call.
.macro DISPATCH_PAGE table, index
  adrp x17, \table
  ldrsw x16, [x17, \index, lsl #2]
  add x16, x17, x16
  br x16
.endm

// Wide copy of \n bytes between 8-aligned pointers: x2 = src, x9 = dest - src,
// x0 = 0. From 16 bytes up, 16-byte blocks from the start and one final piece
// ending at byte \n; below 16, one piece from the start and one ending at
// byte \n. A single piece is stored at src + x9, more need the destination in
// x11.
.macro COPY_WIDE n
ROUTE vel_copy_wide_\n
  VEL_ROUTE
  .if \n == 1 || \n == 2 || \n == 4 || \n == 8 || \n == 16
    LOAD_PIECE \n, 0, x2, 0
    .if \n == 16
      str q0, [x2, x9]
    .elseif \n == 8
      str x10, [x2, x9]
    .elseif \n == 4
      str w10, [x2, x9]
    .elseif \n == 2
      strh w10, [x2, x9]
    .else
      strb w10, [x2, x9]
    .endif
  .else
    add x11, x2, x9
    .if \n >= 16
      .set vel_blocks, \n / 16
      .set vel_rest, \n % 16
      LOAD_BLOCKS vel_blocks, x2
      .if vel_rest != 0
        SET_COVERING vel_tail, vel_rest
        LOAD_PIECE vel_tail, 4, x2, (\n-vel_tail)
      .endif
      STORE_BLOCKS vel_blocks, x11
      .if vel_rest != 0
        STORE_PIECE vel_tail, 4, x11, (\n-vel_tail)
      .endif
    .else
      SET_WITHIN vel_head, \n
      SET_COVERING vel_tail, (\n-vel_head)
      LOAD_PIECE vel_head, 0, x2, 0
      LOAD_PIECE vel_tail, 2, x2, (\n-vel_tail)
      STORE_PIECE vel_head, 0, x11, 0
      STORE_PIECE vel_tail, 2, x11, (\n-vel_tail)
    .endif
  .endif
  ret
END_ROUTE vel_copy_wide_\n
.endm

// Byte copy of \n bytes, first to last: x0 = dest, x2 = src.
.macro COPY_BYTES n
ROUTE vel_copy_bytes_\n
  VEL_ROUTE
  .set vel_i, 0
  .rept \n
    ldrb w10, [x2, #vel_i]
    strb w10, [x0, #vel_i]
    .set vel_i, vel_i + 1
  .endr
  mov w0, #0
  ret
END_ROUTE vel_copy_bytes_\n
.endm

// One fill piece of \size bytes (1, 2, 4, 8 or 16) from register \r.
.macro FILL_PIECE size, r, off
  .if \size == 1
    strb w\r, [x0, #\off]
  .elseif \size == 2
    strh w\r, [x0, #\off]
  .elseif \size == 4
    str w\r, [x0, #\off]
  .elseif \size == 8
    str x\r, [x0, #\off]
  .else
    stp x\r, x\r, [x0, #\off]
  .endif
.endm

// Wide fill of \n bytes at an 8-aligned x0 with the bits of register \r:
// 16- and 8-byte pieces from the start, then one piece of 1, 2, 4 or 8 bytes
// ending at byte \n; below 8 bytes one 4-, 2- or 1-byte piece and a final
// piece.
.macro FILL_WIDE n, r
  .if \n >= 8
    .set vel_head, \n / 8 * 8
    .set vel_i, 0
    .rept vel_head / 16
      FILL_PIECE 16, \r, vel_i
      .set vel_i, vel_i + 16
    .endr
    .if vel_head % 16 != 0
      FILL_PIECE 8, \r, vel_i
    .endif
  .else
    SET_WITHIN vel_head, \n
    FILL_PIECE vel_head, \r, 0
  .endif
  .if vel_head != \n
    SET_COVERING vel_tail, (\n-vel_head)
    FILL_PIECE vel_tail, \r, (\n-vel_tail)
  .endif
  mov w0, #0
  ret
.endm

.macro FILL_ZERO n
ROUTE vel_fill_zero_\n
  VEL_ROUTE
  FILL_WIDE \n, zr
END_ROUTE vel_fill_zero_\n
.endm

.macro FILL_ONES n
ROUTE vel_fill_ones_\n
  VEL_ROUTE
  mov x10, #-1
  FILL_WIDE \n, 10
END_ROUTE vel_fill_ones_\n
.endm

// Byte fill of \n bytes with the low byte of w2, first to last.
.macro FILL_BYTES n
ROUTE vel_fill_bytes_\n
  VEL_ROUTE
  .set vel_i, 0
  .rept \n
    strb w2, [x0, #vel_i]
    .set vel_i, vel_i + 1
  .endr
  mov w0, #0
  ret
END_ROUTE vel_fill_bytes_\n
.endm

// Entries in front of the fill tables of the all-ones and byte routes, from
// the zero table's start.
#define VEL_COPY_BYTES 128
#define VEL_FILL_ONES 64
#define VEL_FILL_BYTES (VEL_FILL_ONES + 33)

#define VEL_COUNTS_32 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, \
  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32
#define VEL_COUNTS_64 VEL_COUNTS_32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, \
  44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64

// ------------------------------------------------------------------ copy --

  .text
  .p2align 6
  .cfi_startproc  // one frame description for all of it: leaf code, no stack

  .globl memcpy_sOptAsm
  .type memcpy_sOptAsm, %function
memcpy_sOptAsm:
  VEL_ENTRY
  orr x10, x0, x2
  sub x9, x0, x2
  orr x11, x3, x10, lsl #61         // alignment bits of both pointers at the top
  orr x11, x11, x1, lsr #24         // dest_size > SIZE_LIMIT: bits from 7 up
  ands x0, x11, #0xffffffffffffff80 // eq: count < 128, aligned, size in limit
  ccmp x3, x1, #2, eq               // ls: count <= dest_size
  ccmn x9, x2, #4, ls               // ne: dest (src + x9) non-null
  ccmp x2, #0, #4, ne               // ne: src non-null
  ccmp x9, x3, #0, ne               // hs: dest - src >= count
  ccmn x9, x3, #2, hs               // ls: src - dest >= count (x9 + count <= 2^64)
  b.hi vel_copy_other_asm
  DISPATCH_PAGE vel_copy_wide_table, x3
  .size memcpy_sOptAsm, . - memcpy_sOptAsm

  .globl memcpy_sOptTc
  .type memcpy_sOptTc, %function
memcpy_sOptTc:
  VEL_ENTRY
  orr x10, x0, x2
  sub x9, x0, x2
  orr x11, x3, x10, lsl #61
  ands x0, x11, #0xffffffffffffff80 // eq: count < 128, aligned
  ccmp x3, x1, #2, eq
  ccmn x9, x2, #4, ls
  ccmp x2, #0, #4, ne
  ccmp x9, x3, #0, ne
  ccmn x9, x3, #2, hs
  b.hi vel_copy_other_tc
  DISPATCH_PAGE vel_copy_wide_table, x3
  .size memcpy_sOptTc, . - memcpy_sOptTc

// A call the chain turned away, with x8 = count - 1, x9 = dest - src and
// x10 = dest | src (from the entry): the exact test of memcpy_s (of the Tc
// form: without the size limit), then the route it calls for.
.macro COPY_OTHER_TAIL
  ccmp x0, #0, #4, lo
  ccmp x2, #0, #4, ne
  ccmp x9, x3, #0, ne
  ccmn x9, x8, #2, hs
  b.hs VEL_CLASSIFY_COPY
  cmp x3, #64
  b.hi VEL_COPY_LONG
  tst x10, #7
  b.ne vel_copy_misaligned
  mov x0, #0
  DISPATCH_PAGE vel_copy_wide_table, x3
.endm

ROUTE vel_copy_other_asm
  add x0, x2, x9
  sub x8, x3, #1
  tst x1, #0xffffffff80000000
  ccmp x8, x1, #2, eq
  COPY_OTHER_TAIL
END_ROUTE vel_copy_other_asm
ROUTE vel_copy_other_tc
  add x0, x2, x9
  sub x8, x3, #1
  cmp x8, x1
  COPY_OTHER_TAIL
END_ROUTE vel_copy_other_tc
ROUTE vel_copy_misaligned
  add x16, x3, #VEL_COPY_BYTES
  DISPATCH_PAGE vel_copy_wide_table, x16
END_ROUTE vel_copy_misaligned

// Table entries for counts the chain accepts but no inline route serves; the
// arguments are still in place, dest as src + x9.
ROUTE vel_copy_zero
  VEL_ROUTE
  add x0, x2, x9
  b VEL_CLASSIFY_COPY
END_ROUTE vel_copy_zero
ROUTE vel_copy_long
  VEL_ROUTE
  add x0, x2, x9
  b VEL_COPY_LONG
END_ROUTE vel_copy_long

.irp n, VEL_COUNTS_64
  COPY_WIDE \n
.endr
.irp n, VEL_COUNTS_64
  COPY_BYTES \n
.endr

// ------------------------------------------------------------------ fill --

// The chain accepts fill 0 at an aligned dest with a count below 64 (the zero
// route up to 32, memset through FillLong above) and sends every other call
// to the exact test of memset_s, which picks the all-ones or the byte route.
  .p2align 6
  .globl memset_sOptAsm
  .type memset_sOptAsm, %function
memset_sOptAsm:
  VEL_ENTRY
  orr x11, x3, x0, lsl #61          // alignment bits of dest at the top
  orr x11, x11, x2, lsl #32         // any bit of the int fill
  orr x11, x11, x1, lsr #25         // dest_size > SIZE_LIMIT: bits from 6 up
  tst x11, #0xffffffffffffffc0      // eq: count < 64, aligned, fill 0, size in limit
  ccmp x3, x1, #2, eq               // ls: count <= dest_size
  ccmp x0, #0, #4, ls               // ne: dest non-null
  b.eq vel_fill_other_asm
  DISPATCH_PAGE vel_fill_zero_table, x3
  .size memset_sOptAsm, . - memset_sOptAsm

  .globl memset_sOptTc
  .type memset_sOptTc, %function
memset_sOptTc:
  VEL_ENTRY
  orr x11, x3, x0, lsl #61
  orr x11, x11, x2, lsl #32
  tst x11, #0xffffffffffffffc0
  ccmp x3, x1, #2, eq
  ccmp x0, #0, #4, ls
  b.eq vel_fill_other_tc
  DISPATCH_PAGE vel_fill_zero_table, x3
  .size memset_sOptTc, . - memset_sOptTc

// The tables of the all-ones and byte routes follow the zero table: their
// entries are reached from the zero table's start with the count moved past
// the tables in front (VEL_FILL_ONES, VEL_FILL_BYTES entries).
.macro FILL_OTHER_TAIL
  ccmp x3, x1, #2, ne               // ls: count <= dest_size
  b.hi VEL_CLASSIFY_FILL
  cmp x3, #32
  b.hi VEL_FILL_LONG
  cbz x3, vel_fill_nothing
  add x16, x3, #VEL_FILL_BYTES
  tst x0, #7
  b.ne 1f
  add x15, x3, #VEL_FILL_ONES
  cmp w2, #255
  csel x16, x15, x16, eq
  cmp w2, #0
  csel x16, x3, x16, eq
1:
  DISPATCH_PAGE vel_fill_zero_table, x16
.endm

ROUTE vel_fill_other_asm
  tst x1, #0xffffffff80000000
  ccmp x0, #0, #4, eq
  FILL_OTHER_TAIL
END_ROUTE vel_fill_other_asm
ROUTE vel_fill_other_tc
  cmp x0, #0
  FILL_OTHER_TAIL
END_ROUTE vel_fill_other_tc
ROUTE vel_fill_nothing
  VEL_ROUTE
  mov w0, #0
  ret
END_ROUTE vel_fill_nothing
ROUTE vel_fill_long
  VEL_ROUTE
  b VEL_FILL_LONG
END_ROUTE vel_fill_long

.irp n, VEL_COUNTS_32
  FILL_ZERO \n
.endr
.irp n, VEL_COUNTS_32
  FILL_ONES \n
.endr
.irp n, VEL_COUNTS_32
  FILL_BYTES \n
.endr

  .cfi_endproc

// ---------------------------------------------------------------- tables --

// Entry i serves count i: the chains accept counts below 128 (copy) and 64
// (fill), so beside the routes for counts 1..64 (copy) and 1..32 (fill) the
// tables hold entry 0 and entries that hand larger counts on. Each entry is
// the route's offset from the start of the page its table lies in. The wide
// copy table and the zero fill table, which the chains reach, start a page
// each (4 KiB), so that adrp alone gives their address (the padding is file
// space only, never touched); the byte copy table follows the wide one and
// the fill tables of the all-ones and byte routes follow the zero table,
// reached with the count moved past the tables in front.
#define VEL_ENTRY_OF(table, route) .word route - table

  .section .rodata, "a"
  .p2align 12
vel_copy_wide_table:
  VEL_ENTRY_OF(vel_copy_wide_table, vel_copy_zero)
.irp n, VEL_COUNTS_64
  VEL_ENTRY_OF(vel_copy_wide_table, vel_copy_wide_\n)
.endr
.rept 127 - 64
  VEL_ENTRY_OF(vel_copy_wide_table, vel_copy_long)
.endr
vel_copy_bytes_table:  // counts 1..64 only: the exact test sends the rest elsewhere
  VEL_ENTRY_OF(vel_copy_wide_table, vel_copy_zero)
.irp n, VEL_COUNTS_64
  VEL_ENTRY_OF(vel_copy_wide_table, vel_copy_bytes_\n)
.endr

  .p2align 12
vel_fill_zero_table:
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_nothing)
.irp n, VEL_COUNTS_32
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_zero_\n)
.endr
.rept 63 - 32
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_long)
.endr
vel_fill_ones_table:  // ones and bytes: counts 1..32, from the exact test
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_nothing)
.irp n, VEL_COUNTS_32
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_ones_\n)
.endr
vel_fill_bytes_table:
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_nothing)
.irp n, VEL_COUNTS_32
  VEL_ENTRY_OF(vel_fill_zero_table, vel_fill_bytes_\n)
.endr
.if vel_copy_bytes_table - vel_copy_wide_table != 4 * VEL_COPY_BYTES
  .error "VEL_COPY_BYTES does not match the copy tables"
.endif
.if vel_fill_ones_table - vel_fill_zero_table != 4 * VEL_FILL_ONES
  .error "VEL_FILL_ONES does not match the fill tables"
.endif
.if vel_fill_bytes_table - vel_fill_zero_table != 4 * VEL_FILL_BYTES
  .error "VEL_FILL_BYTES does not match the fill tables"
.endif

  VEL_PROPERTY_NOTE
