# quorvel_layer_headers(<target> <layer> SOURCES <files...> PRIVATE_HEADERS <headers...>)
#
# Includes name their layer ("core/link/LinkThread.h"), and a layer's own headers stay its own:
# the target compiles against the whole layer (a private root that holds only src/<layer>), while
# the targets that link it see a public root that holds only its other headers. Including a
# private header from another layer is then a compile error, not a review comment. Tests are
# white-box and see the private roots of the layers they test (quorvel_private_roots).
function(quorvel_layer_headers target layer)
  cmake_parse_arguments(ARG "" "" "SOURCES;PRIVATE_HEADERS" ${ARGN})
  set(src ${PROJECT_SOURCE_DIR}/src/${layer})
  set(private_root ${CMAKE_BINARY_DIR}/include/${layer}-private)
  set(public_root ${CMAKE_BINARY_DIR}/include/${layer}-public)
  file(REMOVE_RECURSE ${private_root} ${public_root})
  file(MAKE_DIRECTORY ${private_root} ${public_root}/${layer})
  file(CREATE_LINK ${src} ${private_root}/${layer} SYMBOLIC)
  foreach(private ${ARG_PRIVATE_HEADERS})
    if(NOT private IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "${layer}: private header ${private} is not in the source list")
    endif()
  endforeach()
  foreach(file ${ARG_SOURCES})
    if(file MATCHES "\\.h$" AND NOT file IN_LIST ARG_PRIVATE_HEADERS)
      get_filename_component(dir ${public_root}/${layer}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${src}/${file} ${public_root}/${layer}/${file} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${public_root} PRIVATE ${private_root})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_PRIVATE_ROOTS ${private_root})
endfunction()

# Every layer's private root, for the tests and benchmarks that look inside them.
function(quorvel_private_roots target)
  get_property(roots GLOBAL PROPERTY QUORVEL_PRIVATE_ROOTS)
  target_include_directories(${target} PRIVATE ${roots})
endfunction()
