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
