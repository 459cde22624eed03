#include "diet/ui/StartDateEntry.h"

#include "core/DateText.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgFecha.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

namespace {

const TDateTime Hoy = EncodeDate(2027, 1, 4);

// Answers the date dialog once it shows: the text typed, OK or Cancel.
void answer(const QString& text, bool ok, QString* shown = nullptr, const QString& screenshot = {})
{
    WhenShown([=] {
        TDlgFecha* dlg = DlgFecha();
        if (shown)
            *shown = dlg->windowTitle() + u'|' + dlg->Txt->text() + u'|' + dlg->Txt->selectedText();
        if (!screenshot.isEmpty()) {
            QDir dir(QCoreApplication::applicationDirPath());
            dir.mkpath(QStringLiteral("screenshots"));
            dlg->grab().save(dir.filePath(QStringLiteral("screenshots/") + screenshot));
        }
        dlg->Txt->setText(text);
        if (ok && text == QLatin1String("0"))
            dlg->BtnLibre->Click();
        else
            (ok ? dlg->BtnOK : dlg->BtnCancelar)->Click();
        if (dlg->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open for " << text.toStdString();
            dlg->reject();
        }
    });
}

TEST(StartDateEntry, AsksForTheStartDateAndGivesItWhenItChanges)
{
    QString shown;
    answer(QStringLiteral("06/01/2027"), true, &shown, QStringLiteral("DlgFecha_FechaInicioDieta.png"));
    EXPECT_EQ(askStartDate(0, Hoy), EncodeDate(2027, 1, 6));
    EXPECT_EQ(shown, QStringLiteral("Fecha Inicio Dieta...|05/01/2027|05/01/2027")) << "tomorrow, selected";
    EXPECT_EQ(DlgFecha()->CaptionAlternativo, QString()) << "other users of the dialog keep their caption";

    answer(QStringLiteral("06/01/2027"), true, &shown);
    EXPECT_EQ(askStartDate(EncodeDate(2027, 1, 6), Hoy), std::nullopt) << "unchanged";
    EXPECT_EQ(shown.section(u'|', 1, 1), QStringLiteral("06/01/2027"));

    answer(QStringLiteral("0"), true); // the "Libre" button
    EXPECT_EQ(askStartDate(EncodeDate(2027, 1, 6), Hoy), 0.0) << "no start date";

    answer(QStringLiteral("10/01/2027"), false);
    EXPECT_EQ(askStartDate(EncodeDate(2027, 1, 6), Hoy), std::nullopt) << "cancelled";
}

} // namespace
