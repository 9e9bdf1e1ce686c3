# The page: kinhold.html with its .js, .wasm and .data (the content), and the files that let a phone
# keep it offline (a web manifest, a service worker and an icon) copied beside them.
set(web "${CMAKE_SOURCE_DIR}/web")
set_target_properties(kinhold PROPERTIES SUFFIX ".html")
target_link_options(kinhold PRIVATE
  -O2 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 -sEXIT_RUNTIME=0
  "SHELL:-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  -lidbfs.js
  "SHELL:--shell-file ${web}/shell.html"
  "SHELL:--pre-js ${web}/pre.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content")
set_property(TARGET kinhold APPEND PROPERTY LINK_DEPENDS "${web}/shell.html;${web}/pre.js")
file(GLOB_RECURSE kinhold_web_content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
set_property(TARGET kinhold APPEND PROPERTY LINK_DEPENDS "${kinhold_web_content}")
foreach(f sw.js manifest.webmanifest icon.svg)
  configure_file("${web}/${f}" "${CMAKE_BINARY_DIR}/${f}" COPYONLY)
endforeach()
