// The AVX2 builds of the four fast paths on x86-64, laid out by hand. The
// compiler's forms of the same code put a taken branch or the jump through
// the table in front of one size class or another and place branch targets
// wherever the code before them ends; a target late in a 32-byte fetch block
// cost a cycle or two of the nine or so that glibc's memcpy and memset take
// for such counts. Here every taken branch lands on a 32-byte boundary.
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

// After the success test of a copy: m = count - 1 in rax, 1 <= count <=
// dest_size, arguments in rdi (dest), rsi (dest_size), rdx (src), rcx
// (count). Aligned 32 to 64 bytes fall straight through; 1 to 31 take one
// branch to the table, longer runs one or two.
.macro VEL_COPY_BODY refused
  mov %edi, %r8d
  or %edx, %r8d
  test $7, %r8b
  jne 7f                    // misaligned: the byte route, or a long copy
  cmp $31, %rax
  jb 5f                     // 1 to 31
  cmp $63, %rax
  ja 6f                     // 65 and more
  vmovdqu (%rdx), %ymm0     // 32 to 64: the first 32 and the last 32
  vmovdqu -32(%rdx,%rcx), %ymm1
  vmovdqu %ymm0, (%rdi)
  vmovdqu %ymm1, -32(%rdi,%rcx)
  xor %eax, %eax
  vzeroupper
  ret
1:
  jmp \refused
  .p2align VEL_TARGET_ALIGN
5:
  lea VelCopyWideRoutes(%rip), %r8
  jmp *(%r8,%rax,8)
7:
  cmp $63, %rax
  ja 6f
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
  vmovdqu %ymm0, (%rdi)
  vmovdqu %ymm1, 32(%rdi)
  vmovdqu %ymm2, -64(%rdi,%rcx)
  vmovdqu %ymm3, -32(%rdi,%rcx)
  xor %eax, %eax
  vzeroupper
  ret
  .p2align VEL_TARGET_ALIGN
9:
  cmp $255, %rax
  ja 8f
  vmovdqu (%rdx), %ymm0     // 129 to 256: the first 128 and the last 128
  vmovdqu 32(%rdx), %ymm1
  vmovdqu 64(%rdx), %ymm2
  vmovdqu 96(%rdx), %ymm3
  vmovdqu -128(%rdx,%rcx), %ymm4
  vmovdqu -96(%rdx,%rcx), %ymm5
  vmovdqu -64(%rdx,%rcx), %ymm6
  vmovdqu -32(%rdx,%rcx), %ymm7
  vmovdqu %ymm0, (%rdi)
  vmovdqu %ymm1, 32(%rdi)
  vmovdqu %ymm2, 64(%rdi)
  vmovdqu %ymm3, 96(%rdi)
  vmovdqu %ymm4, -128(%rdi,%rcx)
  vmovdqu %ymm5, -96(%rdi,%rcx)
  vmovdqu %ymm6, -64(%rdi,%rcx)
  vmovdqu %ymm7, -32(%rdi,%rcx)
  xor %eax, %eax
  vzeroupper
  ret
8:
  jmp VelCopyAbove256Avx2
.endm

// memcpy_sOptAsm. One sign test takes both pointers (non-null, at most
// 2^63) and the size limit (dest_size and SIZE_LIMIT - dest_size both below
// 2^63); a call it refuses goes to ClassifyCopy, which is exact. Then
// count - 1 < dest_size, so m < 2^31, and the runs are disjoint when d - s
// lies outside [-m, m]: d - s + m above 2m.
  .p2align 6
  .globl VelCopySmallAsmAvx2
  .hidden VelCopySmallAsmAvx2
  .type VelCopySmallAsmAvx2, @function
VelCopySmallAsmAvx2:
  VEL_ENTRY
  lea -1(%rdi), %r8
  lea -1(%rdx), %r9
  mov $VEL_SIZE_LIMIT, %eax
  sub %rsi, %rax
  or %r9, %r8
  or %rsi, %rax
  or %rax, %r8
  js 1f
  lea -1(%rcx), %rax
  cmp %rsi, %rax
  jae 1f
  lea (%rdi,%rax), %r8
  sub %rdx, %r8
  lea (%rax,%rax), %r9
  cmp %r9, %r8
  jbe 1f
  VEL_COPY_BODY VEL_CLASSIFY_COPY
  .size VelCopySmallAsmAvx2, . - VelCopySmallAsmAvx2

// memcpy_sOptTc: no size limit. The sign test takes both pointers and
// count - 1, which bounds m below 2^63 so that 2m does not wrap; with both
// pointers at most 2^63, d - s + m above 2m is again the disjoint test. A
// refused call goes to VelClassifyCopyTc, exact for sizes past the limit.
  .p2align 6
  .globl VelCopySmallTcAvx2
  .hidden VelCopySmallTcAvx2
  .type VelCopySmallTcAvx2, @function
VelCopySmallTcAvx2:
  VEL_ENTRY
  lea -1(%rcx), %rax
  lea -1(%rdi), %r8
  lea -1(%rdx), %r9
  or %rax, %r8
  or %r9, %r8
  js 1f
  cmp %rsi, %rax
  jae 1f
  lea (%rdi,%rax), %r8
  sub %rdx, %r8
  lea (%rax,%rax), %r9
  cmp %r9, %r8
  jbe 1f
  VEL_COPY_BODY VelClassifyCopyTc
  .size VelCopySmallTcAvx2, . - VelCopySmallTcAvx2

// After the success test of a fill: dest in rdi, dest_size in rsi, fill in
// edx, count <= dest_size in rcx. 1 to 32 bytes fall through to the tables
// (the zero table first: the fill of most calls), 0 and 33 and more take
// one branch.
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
  xor %eax, %eax
  vzeroupper
  ret
  .p2align VEL_TARGET_ALIGN
6:
  cmp $256, %rcx
  ja 8f
  cmp $128, %rcx
  ja 9f
  vmovdqu %ymm0, (%rdi)     // 65 to 128
  vmovdqu %ymm0, 32(%rdi)
  vmovdqu %ymm0, -64(%rdi,%rcx)
  vmovdqu %ymm0, -32(%rdi,%rcx)
  xor %eax, %eax
  vzeroupper
  ret
  .p2align VEL_TARGET_ALIGN
9:
  vmovdqu %ymm0, (%rdi)     // 129 to 256
  vmovdqu %ymm0, 32(%rdi)
  vmovdqu %ymm0, 64(%rdi)
  vmovdqu %ymm0, 96(%rdi)
  vmovdqu %ymm0, -128(%rdi,%rcx)
  vmovdqu %ymm0, -96(%rdi,%rcx)
  vmovdqu %ymm0, -64(%rdi,%rcx)
  vmovdqu %ymm0, -32(%rdi,%rcx)
  xor %eax, %eax
  vzeroupper
  ret
  .p2align VEL_TARGET_ALIGN
2:
  xor %eax, %eax
  vzeroupper
  ret
  .p2align VEL_TARGET_ALIGN
8:
  jmp VelFillAbove256Avx2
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
