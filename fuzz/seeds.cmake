# The seed catalogue, shared by the fuzz build and the regression tests.
if(NOT TARGET psd_writer)
  # Fuzz builds leave the test suites out; the writer comes along on its own.
  add_library(psd_writer STATIC ${PROJECT_SOURCE_DIR}/tests/document_writer/psd_writer.cpp)
  target_include_directories(psd_writer PUBLIC ${PROJECT_SOURCE_DIR}/tests/document_writer)
  plugins_warnings(psd_writer)
endif()
if(NOT TARGET psd_seed_documents)
  add_library(psd_seed_documents STATIC ${PROJECT_SOURCE_DIR}/fuzz/seed_documents.cpp)
  target_include_directories(psd_seed_documents PUBLIC ${PROJECT_SOURCE_DIR}/fuzz)
  # The reader's table of blend keys (a header alone; nothing of the module is linked).
  target_include_directories(psd_seed_documents PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(psd_seed_documents PUBLIC psd_writer)
  plugins_warnings(psd_seed_documents)
endif()
