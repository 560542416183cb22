# The web build (emscripten): the core and the page's front end as one
# WebAssembly module, vist.js + vist.wasm, which the page of web/ loads.
# scripts/web-build configures it with emcmake and assembles the site.

# The run ends its errors by throwing; emscripten ignores exceptions unless
# asked, on every compile and on the link. Set on the options every target
# of the project's code takes, whenever it is added.
target_compile_options(vist_build_options INTERFACE -fexceptions)
# What the toolchain's C++ library lacks of C++20.
target_compile_options(vist_build_options INTERFACE
  "SHELL:-include ${PROJECT_SOURCE_DIR}/src/os/web/libcxx_compat.h")

set(VIST_WEB_LIBRARY ${PROJECT_SOURCE_DIR}/web/src/library_vist.js)
target_link_options(vist PRIVATE
  -fexceptions
  # The key wait is the one place where the run gives the page back control.
  -sASYNCIFY=1
  "-sASYNCIFY_IMPORTS=['vist_page_wait_keys']"
  # Room for the calls saved at a wait, well beyond the dialogue's depth.
  -sASYNCIFY_STACK_SIZE=65536
  --js-library=${VIST_WEB_LIBRARY}
  # Its own scope: the generated script has globals of its own (`out`).
  -sMODULARIZE=1
  -sEXPORT_NAME=createVist
  # The page's entries (page.h). main is left out, and with it the command
  # line: the page starts its runs itself.
  "-sEXPORTED_FUNCTIONS=['_vist_page_run','_vist_page_answer','_vist_page_check_table','_vist_page_sweep','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall']"
  -sINVOKE_RUN=0
  -sENVIRONMENT=web,node
  -sFILESYSTEM=0
  -sDYNAMIC_EXECUTION=0
  -sALLOW_MEMORY_GROWTH=1)
set_property(TARGET vist APPEND PROPERTY LINK_DEPENDS ${VIST_WEB_LIBRARY})
