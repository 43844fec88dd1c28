# vexcap_embed_file(LIB SYMBOL FILE [DEPENDS target...])  (FILE: a plain path, no generator expression)
# A static library whose object holds the bytes of FILE (a path or generator expression) between
# the symbols SYMBOL_begin and SYMBOL_end, so a program can carry another built file unchanged.
function(vexcap_embed_file LIB SYMBOL FILE)
  cmake_parse_arguments(E "" "" "DEPENDS" ${ARGN})
  set(asm ${CMAKE_CURRENT_BINARY_DIR}/${SYMBOL}.S)
  file(GENERATE OUTPUT ${asm} CONTENT
"    .section .rodata
    .balign 16
    .global ${SYMBOL}_begin
${SYMBOL}_begin:
    .incbin \"${FILE}\"
    .global ${SYMBOL}_end
${SYMBOL}_end:
    .byte 0
    .section .note.GNU-stack,\"\",@progbits
")
  set_source_files_properties(${asm} PROPERTIES LANGUAGE ASM OBJECT_DEPENDS "${FILE}")
  add_library(${LIB} STATIC ${asm})
  if(E_DEPENDS)
    add_dependencies(${LIB} ${E_DEPENDS})
  endif()
endfunction()
