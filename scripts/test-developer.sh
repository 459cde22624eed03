#!/usr/bin/env bash
# Builds the developer configuration (-DQ11_DEVELOPER_TOOLS=ON) in a second
# build folder, only the test programs that hold the developer tools' tests,
# and runs those tests (the rest of the suite already ran on the default build).
# The tests of developer-only code are found with
#   grep -rl Q11_DEVELOPER_TOOLS tests/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${Q11_DEV_BUILD_DIR:-$top/build-dev}
jobs=${Q11_JOBS:-$(nproc)}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${Q11_BUILD_TYPE:-RelWithDebInfo} -DQ11_DEVELOPER_TOOLS=ON 2>&1 \
  | { grep -iE -A4 "warning|error|could not" || true; }
cmake --build "$build" -j "$jobs" --target test_core test_uikit test_shell test_patients test_foodbank test_practice \
  test_sync test_exchange test_app
cd "$build"
export QT_QPA_PLATFORM=offscreen
./tests/test_core --gtest_filter='TraslateMaster*:FrmTraslate*'
./tests/test_uikit --gtest_filter='VectorEditorRules*:VectorIconEditor*:Screenshots.VectorIconEditor'
./tests/test_shell --gtest_filter='ShowDatabases*:DeveloperData*:FrmPreStart*'
./tests/test_patients --gtest_filter='TanitaReaderTest.TheSampleReading*:BioimpedanciaSectionTest.TheSampleReading*'
./tests/test_foodbank --gtest_filter='BankMaintenance*:BankEditorWindowTest.*:ElementImportWindowTest.*'
./tests/test_practice --gtest_filter='CashWindowsTest.*:DlgAvisarPorEmailTest.*:ClinicalStatistics*'
./tests/test_sync --gtest_filter='SyncDebugRegisterFiles*'
./tests/test_exchange --gtest_filter='DlgImportarTest.*'
./tests/test_app --gtest_filter='DeveloperMenu*:ProgramStartup*:SyncLinesPanelRun*'
