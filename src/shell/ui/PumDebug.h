#pragma once
// Developer builds only: the title bar's "DEBUG" button (shown with the
// option "Debug") and its pop-up menu of developer commands.
#ifdef Q11_DEVELOPER_TOOLS

class QMenu;
class QWidget;
class TFrmMDI;

// The menu PumDebug of the main window.
QMenu* BuildPumDebug(TFrmMDI& mdi, QWidget* parent);

#endif
