// Qt's own texts in the interface language: the catalogue chosen for each
// dictionary language, a Spanish file dialog (Qt's own, not the desktop's)
// and the change to another language.
#include "core/ModuleSetup.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/QtTranslations.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QAbstractProxyModel>
#include <QTest>
#include <QFile>
#include <QLocale>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, EachDictionaryLanguageGetsItsCatalogue)
{
    const struct
    {
        const char* idioma;
        const char* locale;
    } cases[] = {
        {"Castellano", "es"}, {"", "es"},          {"PorDefecto", "es"}, {"English", "en"}, {"Inglés", "en"},
        {"Català", "ca"},     {"Francés", "fr"},   {"Alemán", "de"},     {"Portugues", "pt_PT"},
        {"Klingon", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtCatalogueLocale(QString::fromUtf8(c.idioma)), QString::fromLatin1(c.locale)) << c.idioma;
}

class QtTranslationsDialog : public ::testing::Test
{
protected:
    void TearDown() override { RemoveQtTranslations(); }

    // The texts of a file-save dialog of Qt's own kind.
    static QStringList DialogTexts(const QString& shot)
    {
        QTemporaryDir folder;
        QFileDialog dialog(nullptr, QStringLiteral("Guardar como..."), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.resize(700, 420);
        dialog.show();
        QCoreApplication::processEvents();
        if (!shot.isEmpty())
            SaveScreenshot(&dialog, shot);
        QStringList texts;
        texts << dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"))->text()
              << dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
        const auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        texts << box->button(QDialogButtonBox::Save)->text() << box->button(QDialogButtonBox::Cancel)->text();
        return texts;
    }
};

TEST_F(QtTranslationsDialog, AFileDialogSpeaksTheInterfaceLanguageAndFollowsItsChange)
{
    RemoveQtTranslations();
    const QStringList english = DialogTexts({});
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("Castellano")))
        << "Qt's translations (qt6-translations-l10n) are not installed";
    const QStringList spanish = DialogTexts(QStringLiteral("QFileDialog-Castellano"));
    EXPECT_EQ(spanish[0], QCoreApplication::translate("QFileDialog", "Look in:"));
    for (int i = 0; i < english.size(); ++i)
        EXPECT_NE(spanish[i], english[i]) << english[i].toStdString() << " stays English";
    EXPECT_TRUE(spanish.join(u' ').contains(QStringLiteral("Guardar"))) << spanish.join(u'|').toStdString();

    // Another language replaces the Spanish catalogue.
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("English")));
    EXPECT_EQ(DialogTexts({}), english);
}

// The type column of the dialog names folders and drives in Spanish too.
TEST_F(QtTranslationsDialog, FoldersAndDrivesAreNamedInTheInterfaceLanguage)
{
    QTemporaryDir folder;
    const QAbstractFileIconProvider types;
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("Castellano")));
    EXPECT_EQ(types.type(QFileInfo(folder.path())), QStringLiteral("Carpeta"));
    EXPECT_EQ(types.type(QFileInfo(QStringLiteral("/"))), QStringLiteral("Unidad"));
    RemoveQtTranslations();
    EXPECT_EQ(types.type(QFileInfo(folder.path())), QStringLiteral("Folder"));
}

// The dates of the dialog's list follow the program's regional formats, not
// the system's locale (which may name the month in English).
TEST_F(QtTranslationsDialog, FileDatesFollowTheProgramsRegionalFormats)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("dieta.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ASSERT_TRUE(InstallQtTranslations(QStringLiteral("Castellano")));
    QFileDialog dialog(nullptr, QStringLiteral("Abrir"), folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.show();
    QAbstractProxyModel* list = dialog.proxyModel();
    ASSERT_NE(list, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(list->sourceModel());
    ASSERT_NE(files, nullptr);
    QModelIndex date;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex name = files->index(file.fileName());
        date = name.isValid() ? list->mapFromSource(name.siblingAtColumn(3)) : QModelIndex();
        return date.isValid() && !date.data().toString().isEmpty();
    }, 10000));
    const QDateTime modified = QFileInfo(file.fileName()).lastModified();
    EXPECT_EQ(date.data().toString(), QLocale().toString(modified, QLocale::ShortFormat));
    EXPECT_TRUE(date.data().toString().contains(u'/')) << date.data().toString().toStdString();
    dialog.close();
    QLocale::setDefault(before);
}

// The program's wiring: Qt's catalogue follows the language the dictionary
// takes, at start and at every change.
TEST(QtTranslationsOfTheDictionary, FollowTheDictionaryLanguage)
{
    SetupCore(Hooks());
    const QString english = QStringLiteral("Look in:");
    ModDic().SetEntries({QStringLiteral("001=Uno")}, QStringLiteral("Castellano"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), english);
    ModDic().SetEntries({QStringLiteral("001=One")}, QStringLiteral("English"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), english);
    ResetHooks();
    ResetModDic();
    RemoveQtTranslations();
}

} // namespace
