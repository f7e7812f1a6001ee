// The AVX2 builds of the four fast paths on x86-64, laid out by hand. Called
// in a loop with one count, a short class costs a cycle for each taken
// branch on its way and about one for every five instructions, against the
// nine or so cycles of glibc's memcpy and memset at 32 to 64 bytes; the
// compiler's forms of the same code move registers about, split the classes
// in an order of their own and leave branch targets wherever the code before
// them ends. Here each success test is one fused compare-and-branch per
// condition (one sign test of an OR of the conditions saves branches but
// costs more instructions, and measured slower), aligned 32 to 64 bytes fall
// straight through, and every taken branch lands on a 64-byte boundary.
//
// The routes of fast_paths.cpp's tables and the long copies and fills take
// the exported functions' arguments, still in their registers when reached.

#if defined(__CET__) && (__CET__ & 1)
#define VEL_ENTRY endbr64
#else
#define VEL_ENTRY
#endif

#define VEL_CLASSIFY_COPY _ZN3vel12ClassifyCopyEPvmPKvm
#define VEL_CLASSIFY_FILL _ZN3vel12ClassifyFillEPvmim
#define VEL_SIZE_LIMIT 0x7fffffff
#define VEL_TARGET_ALIGN 6

  .text

// The stores of the copies and fills past 64 bytes: the first 64 (128)
// bytes at dest in rdi from four (eight) registers, the last 64 (128)
// ending at dest + count (rcx). A fill passes one register throughout.
.macro VEL_STORE_ENDS64 a, b, c, d
  vmovdqu \a, (%rdi)
  vmovdqu \b, 32(%rdi)
  vmovdqu \c, -64(%rdi,%rcx)
  vmovdqu \d, -32(%rdi,%rcx)
.endm

.macro VEL_STORE_ENDS128 a, b, c, d, e, f, g, h
  vmovdqu \a, (%rdi)
  vmovdqu \b, 32(%rdi)
  vmovdqu \c, 64(%rdi)
  vmovdqu \d, 96(%rdi)
  vmovdqu \e, -128(%rdi,%rcx)
  vmovdqu \f, -96(%rdi,%rcx)
  vmovdqu \g, -64(%rdi,%rcx)
  vmovdqu \h, -32(%rdi,%rcx)
.endm

// Success: result 0, the upper vector halves cleared for SSE code after us.
.macro VEL_RETURN_SUCCESS
  xor %eax, %eax
  vzeroupper
  ret
.endm

// After the success test of a copy: m = count - 1 in rax, 1 <= count <=
// dest_size, arguments in rdi (dest), rsi (dest_size), rdx (src), rcx
// (count). Aligned 32 to 64 bytes fall straight through; 1 to 31 take one
// branch before the table's jump, 65 to 128 one, 129 to 256 two.
.macro VEL_COPY_BODY refused
  cmp $63, %rax
  ja 6f                     // 65 and more
  cmp $31, %rax
  jb 5f                     // 1 to 31
  test $7, %dil
  jne 7f                    // misaligned: the byte route
  test $7, %dl
  jne 7f
  vmovdqu (%rdx), %ymm0     // 32 to 64: the first 32 and the last 32
  vmovdqu -32(%rdx,%rcx), %ymm1
  vmovdqu %ymm0, (%rdi)
  vmovdqu %ymm1, -32(%rdi,%rcx)
  VEL_RETURN_SUCCESS
1:
  jmp \refused
  .p2align VEL_TARGET_ALIGN
5:
  test $7, %dil
  jne 7f
  test $7, %dl
  jne 7f
  lea VelCopyWideRoutes(%rip), %r8
  jmp *(%r8,%rax,8)
7:
  lea VelCopyByteRoutes(%rip), %r8
  jmp *(%r8,%rax,8)
  .p2align VEL_TARGET_ALIGN
6:
  cmp $127, %rax
  ja 9f
  vmovdqu (%rdx), %ymm0     // 65 to 128: the first 64 and the last 64
  vmovdqu 32(%rdx), %ymm1
  vmovdqu -64(%rdx,%rcx), %ymm2
  vmovdqu -32(%rdx,%rcx), %ymm3
  VEL_STORE_ENDS64 %ymm0, %ymm1, %ymm2, %ymm3
  VEL_RETURN_SUCCESS
  .p2align VEL_TARGET_ALIGN
9:
  cmp $255, %rax
  ja VelCopyAbove256Avx2
  vmovdqu (%rdx), %ymm0     // 129 to 256: the first 128 and the last 128
  vmovdqu 32(%rdx), %ymm1
  vmovdqu 64(%rdx), %ymm2
  vmovdqu 96(%rdx), %ymm3
  vmovdqu -128(%rdx,%rcx), %ymm4
  vmovdqu -96(%rdx,%rcx), %ymm5
  vmovdqu -64(%rdx,%rcx), %ymm6
  vmovdqu -32(%rdx,%rcx), %ymm7
  VEL_STORE_ENDS128 %ymm0, %ymm1, %ymm2, %ymm3, %ymm4, %ymm5, %ymm6, %ymm7
  VEL_RETURN_SUCCESS
.endm

// memcpy_sOptAsm: count - 1 < dest_size, dest_size <= SIZE_LIMIT, both
// pointers non-null; then, with m < 2^31, the runs are disjoint when d - s
// lies outside [-m, m]: d - s + m above 2m. Refused calls go to
// ClassifyCopy.
  .p2align 6
  .globl VelCopySmallAsmAvx2
  .hidden VelCopySmallAsmAvx2
  .type VelCopySmallAsmAvx2, @function
VelCopySmallAsmAvx2:
  VEL_ENTRY
  lea -1(%rcx), %rax
  cmp %rsi, %rax
  jae 1f
  cmp $VEL_SIZE_LIMIT, %rsi
  ja 1f
  test %rdi, %rdi
  je 1f
  test %rdx, %rdx
  je 1f
  lea (%rdi,%rax), %r8
  sub %rdx, %r8
  lea (%rax,%rax), %r9
  cmp %r9, %r8
  jbe 1f
  VEL_COPY_BODY VEL_CLASSIFY_COPY
  .size VelCopySmallAsmAvx2, . - VelCopySmallAsmAvx2

// memcpy_sOptTc: as memcpy_sOptAsm without the size limit, so that m is not
// bounded and the two distances are tested apart: d - s > m and s - d > m.
  .p2align 6
  .globl VelCopySmallTcAvx2
  .hidden VelCopySmallTcAvx2
  .type VelCopySmallTcAvx2, @function
VelCopySmallTcAvx2:
  VEL_ENTRY
  lea -1(%rcx), %rax
  cmp %rsi, %rax
  jae 1f
  test %rdi, %rdi
  je 1f
  test %rdx, %rdx
  je 1f
  mov %rdi, %r8
  sub %rdx, %r8
  cmp %rax, %r8
  jbe 1f
  neg %r8
  cmp %rax, %r8
  jbe 1f
  VEL_COPY_BODY VEL_CLASSIFY_COPY
  .size VelCopySmallTcAvx2, . - VelCopySmallTcAvx2

// After the success test of a fill: dest in rdi, dest_size in rsi, fill in
// edx, count <= dest_size in rcx. 1 to 31 bytes fall through to the tables
// (the zero table first: the fill of most calls); 0 and 32 and more take
// one branch, 32 to 64 bytes two 32-byte stores, as for 33.
.macro VEL_FILL_BODY refused
  lea -1(%rcx), %rax
  cmp $30, %rax
  ja 5f                     // 0, or 32 and more
  lea VelFillByteRoutes(%rip), %r8
  test $7, %dil
  jne 4f
  lea VelFillZeroRoutes(%rip), %r8
  test %edx, %edx
  jne 3f
4:
  mov %edx, %esi            // the routes take (dest, fill)
  jmp *(%r8,%rax,8)
1:
  jmp \refused
  .p2align VEL_TARGET_ALIGN
3:
  lea VelFillOnesRoutes(%rip), %r9
  cmp $0xff, %edx
  lea VelFillByteRoutes(%rip), %r8
  cmove %r9, %r8
  mov %edx, %esi
  jmp *(%r8,%rax,8)
  .p2align VEL_TARGET_ALIGN
5:
  vmovd %edx, %xmm0
  vpbroadcastb %xmm0, %ymm0
  cmp $64, %rcx
  ja 6f
  test %rcx, %rcx
  je 2f
  vmovdqu %ymm0, (%rdi)     // 32 to 64: the first 32 and the last 32
  vmovdqu %ymm0, -32(%rdi,%rcx)
  VEL_RETURN_SUCCESS
  .p2align VEL_TARGET_ALIGN
6:
  cmp $256, %rcx
  ja VelFillAbove256Avx2
  cmp $128, %rcx
  ja 9f
  VEL_STORE_ENDS64 %ymm0, %ymm0, %ymm0, %ymm0  // 65 to 128
  VEL_RETURN_SUCCESS
  .p2align VEL_TARGET_ALIGN
9:
  VEL_STORE_ENDS128 %ymm0, %ymm0, %ymm0, %ymm0, %ymm0, %ymm0, %ymm0, %ymm0  // 129 to 256
  VEL_RETURN_SUCCESS
2:
  VEL_RETURN_SUCCESS
.endm

// memset_sOptAsm: count <= dest_size, dest_size <= SIZE_LIMIT, dest
// non-null; exact, so a refused call goes to ClassifyFill.
  .p2align 6
  .globl VelFillSmallAsmAvx2
  .hidden VelFillSmallAsmAvx2
  .type VelFillSmallAsmAvx2, @function
VelFillSmallAsmAvx2:
  VEL_ENTRY
  cmp %rsi, %rcx
  ja 1f
  cmp $VEL_SIZE_LIMIT, %rsi
  ja 1f
  test %rdi, %rdi
  je 1f
  VEL_FILL_BODY VEL_CLASSIFY_FILL
  .size VelFillSmallAsmAvx2, . - VelFillSmallAsmAvx2

// memset_sOptTc: as memset_sOptAsm without the size limit.
  .p2align 6
  .globl VelFillSmallTcAvx2
  .hidden VelFillSmallTcAvx2
  .type VelFillSmallTcAvx2, @function
VelFillSmallTcAvx2:
  VEL_ENTRY
  cmp %rsi, %rcx
  ja 1f
  test %rdi, %rdi
  je 1f
  VEL_FILL_BODY VEL_CLASSIFY_FILL
  .size VelFillSmallTcAvx2, . - VelFillSmallTcAvx2

  .section .note.GNU-stack, "", @progbits
#if defined(__CET__)
  // The GNU property note: without it in every object the linker would drop
  // the IBT and shadow-stack marks from the whole library.
  .section .note.gnu.property, "a"
  .p2align 3
  .long 4
  .long 16
  .long 5  // NT_GNU_PROPERTY_TYPE_0
  .asciz "GNU"
  .long 0xc0000002  // GNU_PROPERTY_X86_FEATURE_1_AND
  .long 4
  .long __CET__     // 1: IBT, 2: SHSTK
  .p2align 3
#endif
