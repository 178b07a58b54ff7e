# The sample data set: sources in data/sample, built by datakit into <build>/data.
# data/sample/build.sh (when present) is run with the datakit binary and the output folder.
set(POMMET_SAMPLE_DATA ${CMAKE_BINARY_DIR}/data)
file(GLOB_RECURSE sample_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/sample/*)
# The disc's symbol headers are the project's own.
set(sample_enums
  ${CMAKE_SOURCE_DIR}/Engine/Includes/ABC_Message_Engine.h ${CMAKE_SOURCE_DIR}/Engine/Includes/Anim_Symbol_Engine.h
  ${CMAKE_SOURCE_DIR}/Engine/Includes/Sound_Symbol_Engine.h ${CMAKE_SOURCE_DIR}/Game/Includes/ABC_Message_Game.h
  ${CMAKE_SOURCE_DIR}/Game/Includes/Anim_Symbol_Game.h ${CMAKE_SOURCE_DIR}/Game/Includes/Sound_Symbol_Game.h)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/data.stamp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${POMMET_SAMPLE_DATA}
  COMMAND $<TARGET_FILE:datakit> sample ${CMAKE_SOURCE_DIR}/data/sample ${POMMET_SAMPLE_DATA}
  COMMAND $<TARGET_FILE:datakit> enums ${CMAKE_SOURCE_DIR} ${POMMET_SAMPLE_DATA}
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/data.stamp
  DEPENDS datakit ${sample_srcs} ${sample_enums}
  COMMENT "Building the sample data set")
add_custom_target(sample_data ALL DEPENDS ${CMAKE_BINARY_DIR}/data.stamp)
