/*
 * Shared building blocks for the pages of the settings dialog. The check tables drive three loops
 * that move values from the model to the buttons, back again, and renew the texts in another
 * language; all of them find a button by the name in its row, so the page must have registered its
 * checks before. The other functions create titled boxes and labels with fixed object names.
 */
#include "shell/ui/DlgConfigurarParts.h"

#include "uikit/ui/PaintedImageButton.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

using namespace settings;

namespace dlgconfigurar {

void LoadChecks(std::span<const CheckInfo> table, const Checks& checks, const TSettings& s)
{
    // The field accessor gives a reference; here it is only read.
    auto& shown = const_cast<TSettings&>(s);
    for (const CheckInfo& c : table)
        SetBtnChk(*checks.at(QString::fromUtf8(c.name)), c.field(shown));
}

void SaveChecks(std::span<const CheckInfo> table, const Checks& checks, TSettings& s)
{
    for (const CheckInfo& c : table)
        c.field(s) = BtnChkIsOn(*checks.at(QString::fromUtf8(c.name)));
}

void TranslateChecks(std::span<const CheckInfo> table, const Checks& checks,
                     const std::function<QString(int message, const QString& spanish)>& text)
{
    for (const CheckInfo& c : table) {
        PaintedImageButton* check = checks.at(QString::fromUtf8(c.name));
        const QString translated = text(c.message, QString::fromUtf8(c.spanish));
        // The hint has two parts around a bar, the first sentence and then the whole text; the
        // tooltip repeats the whole text.
        check->SetHint(FirstSentence(translated) + u'|' + translated);
        check->setToolTip(translated);
    }
}

QString FirstSentence(const QString& text)
{
    // The cut keeps the full stop: in "Uno. Dos" it is found at 3, and the first 4 characters give
    // "Uno.". A full stop at the very end has no space after it, so a single sentence is returned
    // whole.
    const qsizetype stop = text.indexOf(QStringLiteral(". "));
    return stop < 0 ? text : text.left(stop + 1);
}

// Returns the box already listed under the title or adds a new one to the page, whose layout must
// exist. The caller's map has to be the same in each call, or a title would get a second box.
QGroupBox* GroupOf(QWidget* page, std::map<QString, QGroupBox*>& groups, const QString& title)
{
    auto found = groups.find(title);
    if (found != groups.end())
        return found->second;
    auto* group = new QGroupBox(title, page);
    group->setObjectName(QStringLiteral("Grp") + QString(title).remove(u' '));
    // The constructor installs the layout on the box, so callers can use group->layout() at once.
    new QVBoxLayout(group);
    page->layout()->addWidget(group);
    groups[title] = group;
    return group;
}

QLabel* SpanishLabel(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    // Keeps the original text with the label, so that it is still known after the shown text has
    // been replaced by a translation.
    l->setProperty("spanish", QString::fromUtf8(text));
    return l;
}

} // namespace dlgconfigurar
