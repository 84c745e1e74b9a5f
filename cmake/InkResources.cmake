# ink_embed_resource(TARGET NAME FILE): compiles the bytes of FILE into TARGET as the
# resource NAME, found at run time through FindResource("NAME") of platform/Resources.h.
# TARGET must be an executable (or an OBJECT library): a static library would let the
# linker drop the registering unit, since nothing refers to it by name.
function(ink_embed_resource target name file)
  string(MAKE_C_IDENTIFIER "${name}" ident)
  set(out ${INK_GEN_DIR}/res_${target}_${ident}.cpp)
  file(WRITE ${out}.in
"// Generated: registers the bytes of ${file} as resource ${name}.
#include \"platform/Resources.h\"
__asm__(\".section .rodata\\n\"
        \".balign 16\\n\"
        \"ink_res_${ident}_begin:\\n\"
        \".incbin \\\"${file}\\\"\\n\"
        \"ink_res_${ident}_end:\\n\"
        \".previous\\n\");
extern \"C\" const unsigned char ink_res_${ident}_begin[];
extern \"C\" const unsigned char ink_res_${ident}_end[];
namespace {
const ResourceRegistration kReg(\"${name}\", ink_res_${ident}_begin,
                                size_t(ink_res_${ident}_end - ink_res_${ident}_begin));
}
")
  configure_file(${out}.in ${out} COPYONLY)
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS ${file})
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE ink_platform)
endfunction()
