# vexcap_embed_file(LIB SYMBOL FILE [DEPENDS target...])
# A static library whose object holds the bytes of the built file FILE (a plain path) between the
# symbols SYMBOL_begin and SYMBOL_end, so a program can carry another built file unchanged. DEPENDS
# names the targets that make FILE. The recorder carries the player and the skin engine this way.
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
