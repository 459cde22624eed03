// The cloud button's menu of the main window: live synchronisation on or
// off (kept in the INI key "BtnNubeRT" of the main window's section) and a
// manual synchronisation that starts by itself and closes.

#include "shell/CloudCycle.h"
#include "shell/ShellContext.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

QMenu* TFrmMDI::CloudButtonMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PumNubeRT"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool off = NubeRT().Estado == eNubeRt::enInactivo;
    QAction* live = menu->addAction(m_context.dictionary().Tra(off ? QStringLiteral("Activar") : QStringLiteral("Desactivar"))
                                    + QStringLiteral(" Livaro"));
    live->setObjectName(QStringLiteral("MnuNubeRTActivar"));
    connect(live, &QAction::triggered, this, [this, off] {
        const bool on = off;
        m_context.appIni().WriteBool(objectName(), QStringLiteral("BtnNubeRT"), !on);
        NubeRT().SwitchLive(on);
        BtnNubeRT->update();
    });
    QAction* manual = menu->addAction(m_context.dictionary().Tra(QStringLiteral("Hacer Sincro manual ahora")));
    manual->setObjectName(QStringLiteral("MnuNubeRTSincro"));
    manual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    manual->setShortcutVisibleInContextMenu(true);
    manual->setEnabled(MenuDispatch && MenuDispatch->SyncActionEnabled());
    connect(manual, &QAction::triggered, this, [this] {
        if (MenuDispatch)
            MenuDispatch->SincronizaNube(false, true);
    });
    return menu;
}

void TFrmMDI::BtnNubeRTClick()
{
    QMenu* menu = CloudButtonMenu();
    menu->popup(BtnNubeRT->mapToGlobal(QPoint(BtnNubeRT->width() - menu->sizeHint().width(), BtnNubeRT->height())));
}
