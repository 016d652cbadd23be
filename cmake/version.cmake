# The one version of the programs and the package: project()'s. Programs that
# print it link this target and use PELLION_VERSION.
add_library(project_version INTERFACE)
target_compile_definitions(project_version INTERFACE PELLION_VERSION="${PROJECT_VERSION}")
