// TraControl on real Qt controls: the Spanish source text is recorded on the
// control, so that switching language translates from it again.
#include "core/ui/PaintedButton.h"
#include "core/UnitModDic.h"
#include "core/ui/ModDicControls.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class FakePaintedButton : public QWidget, public PaintedButtonState
{
public:
    QString Hint() const override { return toolTip(); }
    void SetHint(const QString& hint) override { setToolTip(hint); }
    void RepaintButton() override { ++repaints; }
    int repaints = 0;
};

class FakePaintBox : public QWidget, public PaintBoxCaption
{
};

void LoadEnglish(TModDic& dic)
{
    dic.SetEntries({QStringLiteral("Guardar=Save"), QStringLiteral("Nombre=Name"), QStringLiteral("Cerrar=Close"),
                    QStringLiteral("Str12=Patient")},
                   QStringLiteral("English"));
}

void LoadFrench(TModDic& dic)
{
    dic.SetEntries({QStringLiteral("Guardar=Enregistrer"), QStringLiteral("Nombre=Nom"),
                    QStringLiteral("Cerrar=Fermer")},
                   QStringLiteral("Francais"));
}

TEST(ModDicTraControl, CaptionsAreTranslatedFromTheirSpanishSourceOnEverySwitch)
{
    TModDic dic;
    QWidget form;
    auto* label = new QLabel(QStringLiteral("Nombre"), &form);
    auto* check = new QCheckBox(QStringLiteral("Guardar"), &form);
    auto* radio = new QRadioButton(QStringLiteral("Cerrar"), &form);
    auto* push = new QPushButton(QStringLiteral("Guardar"), &form);
    auto* tool = new QToolButton(&form);
    tool->setText(QStringLiteral("Cerrar"));
    auto* edit = new QLineEdit(&form);
    auto* editLabel = new QLabel(QStringLiteral("Nombre"), &form);
    editLabel->setBuddy(edit);
    const QList<QWidget*> controls{label, check, radio, push, tool, edit};

    LoadEnglish(dic);
    for (QWidget* c : controls)
        TraControl(dic, c);
    EXPECT_EQ(label->text(), QStringLiteral("Name"));
    EXPECT_EQ(check->text(), QStringLiteral("Save"));
    EXPECT_EQ(radio->text(), QStringLiteral("Close"));
    EXPECT_EQ(push->text(), QStringLiteral("Save"));
    EXPECT_EQ(tool->text(), QStringLiteral("Close"));
    EXPECT_EQ(editLabel->text(), QStringLiteral("Name"));
    EXPECT_EQ(label->property(TModDic::SourceTextProperty).toString(), QStringLiteral("Nombre"));

    LoadFrench(dic);
    for (QWidget* c : controls)
        TraControl(dic, c);
    EXPECT_EQ(label->text(), QStringLiteral("Nom"));
    EXPECT_EQ(check->text(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(radio->text(), QStringLiteral("Fermer"));
    EXPECT_EQ(editLabel->text(), QStringLiteral("Nom"));
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST(ModDicTraControl, KeyAndRecordedPlaceholder)
{
    TModDic dic;
    LoadEnglish(dic);
    QLabel label(QStringLiteral("Paciente"));
    TraControl(dic, &label, QStringLiteral("Str12"));
    EXPECT_EQ(label.text(), QStringLiteral("Patient"));
    EXPECT_EQ(label.property(TModDic::SourceTextProperty).toString(), QStringLiteral("Paciente"));

    // "T" counts as nothing recorded yet.
    QLabel marked(QStringLiteral("Guardar"));
    marked.setProperty(TModDic::SourceTextProperty, QStringLiteral("T"));
    TraControl(dic, &marked);
    EXPECT_EQ(marked.text(), QStringLiteral("Save"));
    EXPECT_EQ(marked.property(TModDic::SourceTextProperty).toString(), QStringLiteral("Guardar"));

    // A control of another kind is left alone; none at all is harmless.
    QLineEdit lone(QStringLiteral("Guardar"));
    TraControl(dic, &lone);
    EXPECT_EQ(lone.text(), QStringLiteral("Guardar"));
    TraControl(dic, nullptr);
}

TEST(ModDicTraControl, PaintedButtonHintIsTranslatedAndRepainted)
{
    TModDic dic;
    FakePaintedButton button;
    button.SetHint(QStringLiteral("Guardar|Guarda los cambios"));

    LoadEnglish(dic);
    TraControl(dic, &button);
    EXPECT_EQ(button.Hint(), QStringLiteral("Save"));
    EXPECT_EQ(button.repaints, 1);

    LoadFrench(dic);
    TraControl(dic, &button);
    EXPECT_EQ(button.Hint(), QStringLiteral("Enregistrer"));

    TraControl(dic, &button, QStringLiteral("Str99"), QStringLiteral("Abrir"));
    EXPECT_EQ(button.Hint(), QStringLiteral("Abrir"));
}

TEST(ModDicTraControl, PaintBoxRecordsItsNameWithoutThePrefix)
{
    TModDic dic;
    LoadEnglish(dic);
    FakePaintBox box;
    box.setObjectName(QStringLiteral("PbxGuardar"));
    TraControl(dic, &box);
    EXPECT_EQ(box.property(TModDic::SourceTextProperty).toString(), QStringLiteral("Guardar"));
    EXPECT_EQ(dic.Tra(box.property(TModDic::SourceTextProperty).toString()), QStringLiteral("Save"));

    // A source already recorded stays.
    FakePaintBox titled;
    titled.setObjectName(QStringLiteral("PbxTitulo"));
    titled.setProperty(TModDic::SourceTextProperty, QStringLiteral("Cerrar"));
    TraControl(dic, &titled);
    EXPECT_EQ(titled.property(TModDic::SourceTextProperty).toString(), QStringLiteral("Cerrar"));
}

TEST(PaintedButtonConventions, EnableRepaintsOnlyOnChangeAndCheckState)
{
    FakePaintedButton b;
    EXPECT_TRUE(BtnImaEnabled(b));
    SetBtnImaEnabled(b, true);
    EXPECT_EQ(b.repaints, 0);
    SetBtnImaEnabled(b, false);
    EXPECT_EQ(b.BtnState, PaintedButtonState::Disabled);
    EXPECT_FALSE(BtnImaEnabled(b));
    EXPECT_EQ(b.repaints, 1);
    b.BtnState = 55;
    SetBtnImaEnabled(b, true);
    EXPECT_EQ(b.BtnState, 55);
    SetBtnImaEnabled(b, false);
    SetBtnImaEnabled(b, true);
    EXPECT_EQ(b.BtnState, PaintedButtonState::AtRest);

    EXPECT_FALSE(BtnChkIsOn(b));
    SetBtnChk(b, true);
    EXPECT_TRUE(BtnChkIsOn(b));
    SetBtnChk(b, false);
    EXPECT_EQ(b.CheckState, QStringLiteral("Off"));
    b.CheckState = QStringLiteral("on");
    EXPECT_FALSE(BtnChkIsOn(b));
}

} // namespace
