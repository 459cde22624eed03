#include "core/ui/ModDicControls.h"

#include "core/UnitModDic.h"
#include "core/ui/PaintedButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace {

bool NothingRecorded(const QString& source)
{
    return source.isEmpty() || source == QLatin1String("T");
}

QString RecordedSource(const QWidget* w)
{
    return w->property(TModDic::SourceTextProperty).toString();
}

// The label that names a line edit (its buddy), looked for among the edit's siblings.
QLabel* BuddyLabelOf(const QLineEdit* edit)
{
    if (!edit->parentWidget())
        return nullptr;
    const auto labels = edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels)
        if (label->buddy() == edit)
            return label;
    return nullptr;
}

} // namespace

void TraControl(TModDic& dic, QWidget* c, const QString& key, const QString& sDef)
{
    if (!c)
        return;

    if (auto* painted = dynamic_cast<PaintedButtonState*>(c)) {
        // The caption is the hint's short part; the Spanish one is recorded
        // apart from the icon name, so that a change of language starts from it.
        if (NothingRecorded(RecordedSource(c)))
            c->setProperty(TModDic::SourceTextProperty, ShortHint(painted->Hint()));
        const QString k = key.isEmpty() ? RecordedSource(c) : key;
        const QString d = sDef.isEmpty() ? k : sDef;
        painted->SetHint(dic.Tra(k, d, true));
        painted->RepaintButton();
        return;
    }

    if (dynamic_cast<PaintBoxCaption*>(c)) {
        if (NothingRecorded(RecordedSource(c)))
            c->setProperty(TModDic::SourceTextProperty, c->objectName().mid(3));
        c->update();
        return;
    }

    auto translateCaption = [&](QWidget* w, const QString& caption, auto setCaption, bool offerMissing = true) {
        if (NothingRecorded(RecordedSource(w)))
            w->setProperty(TModDic::SourceTextProperty, caption);
        const QString source = RecordedSource(w);
        setCaption(dic.Tra(key.isEmpty() ? source : key, source, offerMissing));
    };

    if (auto* label = qobject_cast<QLabel*>(c)) {
        translateCaption(label, label->text(), [label](const QString& t) { label->setText(t); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
        translateCaption(button, button->text(), [button](const QString& t) { button->setText(t); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(c)) {
        if (QLabel* label = BuddyLabelOf(edit))
            translateCaption(label, label->text(), [label](const QString& t) { label->setText(t); }, false);
    }
}

