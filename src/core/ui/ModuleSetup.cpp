#include "core/ModuleSetup.h"

#include "core/NumberText.h"
#include "core/UnitModDic.h"
#include "core/ProcessHooks.h"
#include "core/ui/FrmTraslate.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/QtTranslations.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/dataset/FieldNumberText.h"

#include <QApplication>

void SetupCore(ProcessHooks& hooks)
{
    dataset::setFieldNumberText({[](double v) { return FloatToGeneralText(v); },
                        [](const QString& t, double& v) { return TryTextToFloat(t, v); }});
    hooks.messageDlgChoice = &MessageDlgChoice;
    hooks.showText = [](const QString&, const QString& text) { ShowTextWindow(text); };
    hooks.beep = [] { QApplication::beep(); };
    hooks.showDictionaryEditor = [] { ToggleFrmTraslate(); };
    // Qt's own texts follow the interface language, Spanish until the
    // dictionary has chosen one.
    ModDic().IdiomaCambiado = [](const QString& idioma) { InstallQtTranslations(idioma); };
    InstallQtTranslations(ModDic().Idioma);
}
