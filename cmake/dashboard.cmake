# The dashboard application, built and embedded into the binary.
#
# With Node.js and npm present the build runs `npm ci` (only when the lock
# file changed) and `npm run build` (only when a source of the dashboard
# changed), then embeds dashboard/dist/. Without them, an existing
# dashboard/dist/ is embedded as it is, and without that the binary serves
# its placeholder page. Sets `dashboard_files` to the generated source.
find_program(NPM_PROGRAM npm)
set(dashboard_dir ${CMAKE_SOURCE_DIR}/dashboard)

if(NPM_PROGRAM AND EXISTS ${dashboard_dir}/package-lock.json)
  # npm rewrites this file on every install: it marks node_modules as
  # matching the lock file.
  set(npm_installed ${dashboard_dir}/node_modules/.package-lock.json)
  add_custom_command(OUTPUT ${npm_installed}
    COMMAND ${NPM_PROGRAM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${dashboard_dir}
    DEPENDS ${dashboard_dir}/package-lock.json ${dashboard_dir}/package.json
    COMMENT "Installing the dashboard's packages" VERBATIM)

  file(GLOB_RECURSE dashboard_sources CONFIGURE_DEPENDS
    ${dashboard_dir}/src/* ${dashboard_dir}/public/* ${dashboard_dir}/dev/*)
  list(APPEND dashboard_sources ${dashboard_dir}/index.html ${dashboard_dir}/vite.config.ts
    ${dashboard_dir}/tsconfig.json)
  set(dashboard_files ${CMAKE_BINARY_DIR}/generated/dashboardFiles.cpp)
  add_custom_command(OUTPUT ${dashboard_files}
    COMMAND ${NPM_PROGRAM} run --silent build
    COMMAND ${CMAKE_COMMAND} -DDIR=${dashboard_dir}/dist -DOUT=${dashboard_files} -DNAMESPACE=kelvo::web
            -DFUNCTION=dashboardFiles -P ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
    WORKING_DIRECTORY ${dashboard_dir}
    DEPENDS ${npm_installed} ${dashboard_sources} ${CMAKE_SOURCE_DIR}/cmake/embed_dir.cmake
    COMMENT "Building and embedding the dashboard" VERBATIM)
else()
  message(STATUS "npm not found: embedding dashboard/dist as it is (or the placeholder page)")
  kelvo_embed_dir(dashboard_files ${dashboard_dir}/dist kelvo::web dashboardFiles)
endif()
