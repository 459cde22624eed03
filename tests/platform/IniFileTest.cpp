#include "platform/ini/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ini::IniError;
using ini::IniFile;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("Prueba.INI")); }
    QByteArray raw() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRaw(const QByteArray& bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(IniFileTest, RoundTripWithCaseInsensitiveLookupAndAccents)
{
    {
        IniFile ini(path());
        ini.WriteString(QStringLiteral("DlgConfigurar"), QStringLiteral("TxtEmailHost"), QStringLiteral("smtp.ejemplo.es"));
        ini.WriteString(QStringLiteral("DlgConfigurar"), QStringLiteral("TxtNombreDelImpuesto"), QStringLiteral("Impuesto añadido €"));
        ini.WriteBool(QStringLiteral("DlgConfigurarVM2"), QStringLiteral("BtnChkColoresVivos"), true);
        ini.WriteInteger(QStringLiteral("Posición"), QStringLiteral("Left"), -20);
        ini.WriteString(QString(), QStringLiteral("SinSeccion"), QStringLiteral("vacía"));
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("Texto"), QStringLiteral("  con blancos  "));
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("Citado"), QStringLiteral("\"entre comillas\""));
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("Igual"), QStringLiteral("a=b=c"));
    }
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("dlgconfigurar"), QStringLiteral("TXTEMAILHOST"), QString()),
              QStringLiteral("smtp.ejemplo.es"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DlgConfigurar"), QStringLiteral("txtnombredelimpuesto"), QString()),
              QStringLiteral("Impuesto añadido €"));
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("dlgconfigurarvm2"), QStringLiteral("BtnChkColoresVivos"), false));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("POSICIÓN"), QStringLiteral("left"), 0), -20);
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("sinseccion"), QString()), QStringLiteral("vacía"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Last"), QStringLiteral("Texto"), QString()), QStringLiteral("  con blancos  "));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Last"), QStringLiteral("Citado"), QString()), QStringLiteral("\"entre comillas\""));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Last"), QStringLiteral("Igual"), QString()), QStringLiteral("a=b=c"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Last"), QStringLiteral("NoEsta"), QStringLiteral("def")), QStringLiteral("def"));

    const QByteArray bytes = raw();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("TxtNombreDelImpuesto=Impuesto a\xF1" "adido \x80\r\n")); // Windows-1252, CR LF
    EXPECT_TRUE(bytes.contains("[Posici\xF3n]\r\n"));
    EXPECT_TRUE(bytes.contains("[]\r\nSinSeccion=vac\xED" "a\r\n"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("DlgConfigurar"), QStringLiteral("DlgConfigurarVM2"),
                                               QStringLiteral("Posición"), QString(), QStringLiteral("Last")}));
}

TEST_F(IniFileTest, WritesKeepOrderCommentsAndUnknownLines)
{
    writeRaw("; comentario inicial\r\n[A]\r\nuno=1\r\nlinea suelta\r\ndos=2\r\n\r\n[B]\r\ntres=3\r\n");
    IniFile ini(path());
    ini.WriteString(QStringLiteral("a"), QStringLiteral("DOS"), QStringLiteral("22"));
    ini.WriteString(QStringLiteral("A"), QStringLiteral("cuatro"), QStringLiteral("4"));
    ini.WriteString(QStringLiteral("C"), QStringLiteral("cinco"), QStringLiteral("5"));
    EXPECT_EQ(raw(), QByteArray("; comentario inicial\r\n[A]\r\nuno=1\r\nlinea suelta\r\ndos=22\r\ncuatro=4\r\n\r\n"
                                "[B]\r\ntres=3\r\n\r\n[C]\r\ncinco=5\r\n"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("A")),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("cuatro")}));
    ini.DeleteKey(QStringLiteral("A"), QStringLiteral("UNO"));
    ini.EraseSection(QStringLiteral("b"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("uno")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("B")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("c")));
}

TEST_F(IniFileTest, NumbersAndBooleans)
{
    writeRaw("[N]\nuno=1\ncero=0\nsiete=7\ntexto=abc\nhex=0x10\ndolar=$1F\nblancos= 12 \nvacio=\n");
    const IniFile ini(path());
    struct Case { const char* key; int integer; bool boolean; };
    for (const Case& c : {Case{"uno", 1, true}, Case{"cero", 0, false}, Case{"siete", 7, true},
                          Case{"texto", -5, true}, Case{"hex", 16, true}, Case{"dolar", 31, true},
                          Case{"blancos", 12, true}, Case{"vacio", -5, true}, Case{"falta", -5, true}}) {
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("N"), QString::fromLatin1(c.key), -5), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool(QStringLiteral("N"), QString::fromLatin1(c.key), true), c.boolean) << c.key;
    }
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("N"), QStringLiteral("texto"), false));
}

TEST_F(IniFileTest, DamagedFilesReadWhatCanBeRead)
{
    writeRaw(QByteArray("suelto=antes\r[Rota\rclave=fuera\n\x00\x01\xFF\xFE basura\n[Buena]\r\n=sin clave\r\n"
                        "valor=1\r\n[buena]\r\nvalor=2\r\n[Otra]\nx", 95));
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString(QStringLiteral("Buena"), QStringLiteral("valor"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("suelto"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Otra"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    ini.WriteString(QStringLiteral("Buena"), QStringLiteral("nuevo"), QStringLiteral("n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Buena"), QStringLiteral("nuevo"), QString()), QStringLiteral("n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("BUENA"), QStringLiteral("valor"), QString()), QStringLiteral("1"));
    EXPECT_TRUE(raw().contains("basura"));

    // A missing file gives defaults and is created by the first write.
    IniFile fresh(m_dir.filePath(QStringLiteral("Nuevo.INI")));
    EXPECT_EQ(fresh.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 3), 3);
    EXPECT_TRUE(fresh.ReadSections().isEmpty());
    fresh.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), 4);
    EXPECT_EQ(fresh.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 3), 4);
}

TEST_F(IniFileTest, SectionNamesWithOuterBlanksFollowOneRule)
{
    const char* names[] = {" Opciones", "Opciones ", "  Opciones  ", "\tOpciones", "opciones"};
    IniFile ini(path());
    int n = 0;
    for (const char* name : names) {
        const QString section = QString::fromLatin1(name);
        ini.WriteString(section, QStringLiteral("Valor"), QString::number(++n));
        EXPECT_EQ(ini.ReadString(section, QStringLiteral("Valor"), {}), QString::number(n)) << name;
        EXPECT_EQ(ini.ReadString(QStringLiteral("Opciones"), QStringLiteral("Valor"), {}), QString::number(n)) << name;
        EXPECT_TRUE(ini.SectionExists(section)) << name;
    }
    // Every write went into the one section.
    EXPECT_EQ(ini.ReadSections(), QStringList{QStringLiteral("Opciones")});
    ini.DeleteKey(QStringLiteral(" Opciones "), QStringLiteral("Valor"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("Opciones"), QStringLiteral("Valor")));
    ini.EraseSection(QStringLiteral("Opciones  "));
    EXPECT_TRUE(ini.ReadSections().isEmpty());
}

TEST_F(IniFileTest, WrittenFilesAreTheirOwnersOnly)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A new file, and one that was readable by others before.
    IniFile ini(path());
    ini.WriteString(QStringLiteral("Email"), QStringLiteral("Clave"), QStringLiteral("cifrada"));
    EXPECT_EQ(QFile::permissions(path()) & others, 0);
    QFile::setPermissions(path(), QFile::permissions(path()) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ini.WriteString(QStringLiteral("Email"), QStringLiteral("Clave"), QStringLiteral("otra"));
    EXPECT_EQ(QFile::permissions(path()) & others, 0);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Email"), QStringLiteral("Clave"), {}), QStringLiteral("otra"));
}

TEST_F(IniFileTest, RefusesWhatAnIniLineCannotHold)
{
    IniFile ini(path());
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("Opcion=1"), QStringLiteral("1")), IniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QString(), QStringLiteral("1")), IniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("dos\r\nlineas")), IniError);
    EXPECT_THROW(ini.WriteString(QStringLiteral("S]"), QStringLiteral("k"), QStringLiteral("1")), IniError);
    EXPECT_FALSE(QFile::exists(path()));
    IniFile nowhere(m_dir.filePath(QStringLiteral("no/existe/Prueba.INI")));
    EXPECT_THROW(nowhere.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("1")), IniError);
}

TEST_F(IniFileTest, TextOutsideWindows1252IsKeptInUtf8)
{
    IniFile ini(path());
    ini.WriteString(QStringLiteral("S"), QStringLiteral("ansi"), QStringLiteral("año"));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("griego"), QStringLiteral("Ωμέγα"));
    EXPECT_TRUE(raw().startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("griego"), QString()), QStringLiteral("Ωμέγα"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("ansi"), QString()), QStringLiteral("año"));
}
