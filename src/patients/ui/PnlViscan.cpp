#include "patients/ui/PnlViscan.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TPnlViscan::TPnlViscan(TDlgEditComun& editor)
{
    (void)editor;
    setObjectName(QStringLiteral("PnlViscan"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    const auto row = [&](int r, const char* item, bool date, QLabel*& label, QLineEdit*& edit) {
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("Lbl") + QString::fromLatin1(item));
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Txt") + QString::fromLatin1(item));
        edit->setProperty("binding", QString::fromLatin1(item) + (date ? QStringLiteral("|D") : QStringLiteral("|F")));
        if (!date) {
            edit->setAlignment(Qt::AlignRight);
            edit->setMaximumWidth(80);
        }
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, "Fecha", true, LblFecha, TxtFecha);
    row(1, "WC", false, LblWC, TxtWC);
    row(2, "IF", false, LblIF, TxtIF);
    row(3, "FT", false, LblFT, TxtFT);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
}

void TPnlViscan::Load(TDlgEditComun& editor)
{
    LblFecha->setText(editor.Tra(QStringLiteral("Fecha")));
    LblWC->setText(editor.Tra(QString::fromUtf8("Perímetro Cintura")));
    LblIF->setText(editor.Tra(QStringLiteral("Nivel de Grasa Visceral")));
    LblFT->setText(editor.Tra(QStringLiteral("% Grasa en el Tronco")));
    // A new reading carries nothing over from earlier ones.
    editor.LoadPatientRecord();
    TxtFT->setFocus();
    editor.GenDockDrop(EditorMode::Load);
}

void TPnlViscan::Validate(TDlgEditComun& editor)
{
    editor.CheckDateField(TxtFecha);
    editor.CheckNumberField(TxtFT, LblFT->text());
    editor.CheckNumberField(TxtWC, LblWC->text());
    editor.CheckNumberField(TxtIF, LblIF->text());
    editor.GenDockDrop(EditorMode::Validate);
}

void TPnlViscan::Store(TDlgEditComun& editor)
{
    editor.StorePatientRecord(QStringLiteral("ViScan"), true);
}
