# Precompiled headers: the heavy third-party headers are parsed once per
# target instead of once per file. Each list names only headers that the
# targets given it reach through their own links. GCC, clang and ccache take
# them alike (ccache caches such files with sloppiness=pch_defines,time_macros,
# else it compiles them without the cache); -DPELLION_PCH=OFF builds without.
option(PELLION_PCH "Precompile the heavy third-party headers" ON)

set(PELLION_PCH_QT_CORE <QByteArray> <QObject> <QString> <QStringList>)
set(PELLION_PCH_QT_WIDGETS ${PELLION_PCH_QT_CORE}
    <QAction> <QApplication> <QCheckBox> <QDialog> <QGroupBox> <QLabel> <QMenu> <QPushButton>
    <QRadioButton> <QTabWidget> <QTimer> <QToolButton> <QTreeWidget> <QVBoxLayout> <QWidget>)
set(PELLION_PCH_GTEST <gtest/gtest.h>)
set(PELLION_PCH_JSON <nlohmann/json.hpp>)
set(PELLION_PCH_TOML <toml++/toml.h>)

# pellion_precompile(target PUBLIC|PRIVATE|INTERFACE headers...)
function(pellion_precompile target scope)
  if(PELLION_PCH)
    target_precompile_headers(${target} ${scope} ${ARGN})
  endif()
endfunction()

# The test programs share two precompiled headers (tests/support) with clang
# only. Measured on the heavy test files: clang spends a third of each compile
# parsing GoogleTest and Qt, which the shared header saves; GCC spends its time
# generating code (no gain measured) and, with these headers precompiled,
# reports a false array-bounds warning inside its own headers in two files.
if(PELLION_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(PELLION_PCH_TESTS ON)
else()
  set(PELLION_PCH_TESTS OFF)
endif()

# pellion_test_precompiled(target from): the test program takes the header
# `from` precompiled (same flags, no definitions of its own in `from`).
function(pellion_test_precompiled target from)
  if(PELLION_PCH_TESTS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
