# The layering rule, checked on every build: a library's sources include only
# their own headers and those of the libraries it links (directly or through
# others). Headers beside a library's sources belong to that library; the
# shared header folders are mapped below. lib_h belongs to the Common library,
# h/ holds plain records anyone may use.

# Headers of di_h/ and motif_h/ and the library that owns each.
set(VANTREL_HEADER_OWNERS
  zkd_context.h=vantrel_zkd
  zkd_format.h=vantrel_zkd
  zkd_platform.h=vantrel_zkd
  zkd_esx_fields.h=vantrel_zkd
  zkd_reader.h=vantrel_zkd
  zkd_reader_framework.h=vantrel_zkd
  zkd_reader_kit.h=vantrel_zkd
  zkd_samples.h=vantrel_zkd
  zkd_tables.h=vantrel_zkd
  zkd_writer.h=vantrel_zkd
  di_classes.h=vantrel_integrator
  di_cmdline.h=vantrel_integrator
  di_driver.h=vantrel_integrator
  di_merg_layout.h=vantrel_integrator
  di_model.h=vantrel_integrator
  di_readers.h=vantrel_integrator
  di_reduce.h=vantrel_integrator
  di_refdb.h=vantrel_integrator
  di_merg_layout.h=vantrel_integrator
  di_wip.h=vantrel_integrator
  di_workload.h=vantrel_integrator
  di_reports.h=vantrel_reports
  di_tabinterval.h=vantrel_reports
  mwa_binlog.h=vantrel_mwa
  mwa_convert.h=vantrel_mwa
  lib_settings.h=vantrel_settings
  mx_lib.h=vantrel_mx
  di_graphs.h=vantrel_graphs
  di_shared.h=vantrel_dishared
  di_export.h=vantrel_dishared
  di_graph_tools.h=vantrel_dishared
  di_window.h=vantrel_digui
  di_graph_window.h=vantrel_digraph
  pl_table.h=vantrel_plshell
  pl_table_state.h=vantrel_plshell
  pl_shell.h=vantrel_plshell
  pl_dialogs.h=vantrel_plshell
  pl_balance.h=vantrel_whatif
  pl_graph.h=vantrel_whatif
  pl_whatif.h=vantrel_whatif
  pl_view.h=vantrel_view
  pl_reports.h=vantrel_plshell
  pl_definitions.h=vantrel_whatif
  pl_devices.h=vantrel_whatif
  pl_tables.h=vantrel_whatif
  pl_class_tables.h=vantrel_whatif
  pl_load_tables.h=vantrel_whatif
)

# vantrel_check_layering(): called once at the end of the top-level
# CMakeLists, when every library is known. Writes the manifest the check
# script reads and adds the check to the default build.
function(vantrel_check_layering)
  set(libs)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs d)
    get_property(sub DIRECTORY ${d} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${sub})
    if(d MATCHES "^${PROJECT_SOURCE_DIR}/(tests|bench)(/|$)")
      continue()
    endif()
    get_property(targets DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        list(APPEND libs ${t})
      endif()
    endforeach()
  endwhile()

  set(manifest "")
  set(depends "")
  foreach(lib ${libs})
    # Link closure within the project's own libraries.
    set(closure)
    set(todo ${lib})
    while(todo)
      list(POP_FRONT todo l)
      if(l IN_LIST closure OR NOT l IN_LIST libs)
        continue()
      endif()
      list(APPEND closure ${l})
      get_target_property(linked ${l} LINK_LIBRARIES)
      if(linked)
        list(APPEND todo ${linked})
      endif()
    endwhile()
    get_target_property(srcs ${lib} SOURCES)
    get_target_property(srcdir ${lib} SOURCE_DIR)
    set(files)
    set(own_dirs)
    foreach(s ${srcs})
      if(NOT IS_ABSOLUTE ${s})
        set(s ${srcdir}/${s})
      endif()
      list(APPEND files ${s})
      get_filename_component(sd ${s} DIRECTORY)
      list(APPEND own_dirs ${sd})
    endforeach()
    list(REMOVE_DUPLICATES own_dirs)
    foreach(sd ${own_dirs})
      file(GLOB hs ${sd}/*.h)
      list(APPEND files ${hs})
    endforeach()
    list(APPEND depends ${files})
    string(REPLACE ";" "," closure_csv "${closure}")
    string(REPLACE ";" "," dirs_csv "${own_dirs}")
    string(APPEND manifest "LIB ${lib}\nALLOW ${closure_csv}\nDIRS ${dirs_csv}\n")
    foreach(f ${files})
      string(APPEND manifest "FILE ${f}\n")
    endforeach()
  endforeach()
  foreach(pair ${VANTREL_HEADER_OWNERS})
    string(APPEND manifest "OWNER ${pair}\n")
  endforeach()

  set(manifest_file ${PROJECT_BINARY_DIR}/layering/manifest.txt)
  file(WRITE ${manifest_file}.new "${manifest}")
  file(COPY_FILE ${manifest_file}.new ${manifest_file} ONLY_IF_DIFFERENT)
  file(GLOB shared_headers ${PROJECT_SOURCE_DIR}/di_h/*.h ${PROJECT_SOURCE_DIR}/motif_h/*.h)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/layering/checked
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest_file} -DTOP=${PROJECT_SOURCE_DIR}
            -DSTAMP=${PROJECT_BINARY_DIR}/layering/checked
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
    DEPENDS ${manifest_file} ${depends} ${shared_headers}
            ${PROJECT_SOURCE_DIR}/cmake/CheckLayering.cmake
    COMMENT "Checking that libraries include only their own and lower libraries' headers")
  add_custom_target(vantrel_layering ALL DEPENDS ${PROJECT_BINARY_DIR}/layering/checked)
endfunction()
