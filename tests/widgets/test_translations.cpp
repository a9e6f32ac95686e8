// Qt's own texts a user reads (a message box's OK, the file dialog's labels and
// buttons) are Chinese once the program's translations are installed.

#include "TempAppDir.h"
#include "mainwindow/TForm1.h"
#include "widgets/MessageBox.h"
#include "widgets/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsAreChinese();
    void captionsAndTipsAreChinese();

private:
    // What Qt writes on the buttons and labels it captions itself.
    static QStringList qtTexts();
};

QStringList TestTranslations::qtTexts()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("标题"), QStringLiteral("内容"), QMessageBox::Ok);
    QStringList texts{box.button(QMessageBox::Ok)->text()};
    QFileDialog save(nullptr, QStringLiteral("保存"));
    save.setOption(QFileDialog::DontUseNativeDialog);
    save.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* label : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
        texts << save.findChild<QLabel*>(label)->text();
    for (QAbstractButton* b : save.findChild<QDialogButtonBox*>("buttonBox")->buttons())
        texts << b->text();
    return texts;
}

void TestTranslations::qtTextsAreChinese()
{
    QCOMPARE(qtTexts().first(), QStringLiteral("OK")); // Qt's own language until then
    QVERIFY(installChineseTranslations(*qApp));
    QCOMPARE(qtTexts(), QStringList({"确定", "查找范围：", "文件名称(&N)：", "文件类型：", "保存(&S)", "取消"}));
    // The catalogue keeps widgets laid out (and scroll bars running) left to right.
    QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
}

void TestTranslations::captionsAndTipsAreChinese()
{
    MessageBox::setRecording(true);
    TempAppDir dir;
    TForm1 form(dir.path());
    form.show();
    QTRY_VERIFY(form.startupDone());
    // A word of Latin letters, other than the names the captions themselves
    // use: the program's own ("reviv V6.16-Zentrova版"), the map vendor's in
    // "google经纬度转百度" and the spreadsheet program's in the import window's
    // note ("…Excel文件标题…"). Markup, file names and the data folder's path
    // are not words a user reads.
    const QRegularExpression english(QStringLiteral("(?!(?:reviv|Zentrova|google|Excel)(?![A-Za-z]))\\b[A-Za-z]{2,}"));
    const QRegularExpression notWords(QStringLiteral("<[^>]*>|[A-Za-z0-9_*]+\\.(?:txt|ini|dat)\\b"));
    QStringList found;
    auto check = [&](const QObject* o, QString text) {
        text.remove(QDir::toNativeSeparators(dir.dbPath())).remove(notWords);
        if (text.contains(english))
            found << o->objectName() + QStringLiteral(": ") + text;
    };
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        check(w, w->toolTip());
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            check(w, b->text());
        if (auto* l = qobject_cast<const QLabel*>(w))
            check(w, l->text());
        if (auto* e = qobject_cast<const QLineEdit*>(w))
            check(w, e->placeholderText());
    }
    for (const QAction* a : form.findChildren<QAction*>())
        check(a, a->text());
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
