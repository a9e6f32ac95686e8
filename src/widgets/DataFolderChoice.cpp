/*
 * Picks the data folder at startup. It returns the folder DataDir::choose finds usable; otherwise
 * it asks the user whether to copy the data to the user data folder. It returns empty when the
 * user quits or the copy fails.
 */
#include "DataFolderChoice.h"

#include "MessageBox.h"
#include "core/DataDir.h"

#include <QDir>

namespace DataFolderChoice {

QString choose(QWidget* parent, const QString& title, const QString& programDir, const QString& userDataDir)
{
    const DataDir::Choice choice = DataDir::choose(programDir, userDataDir);
    if (!choice.appDir.isEmpty())
        return choice.appDir;
    const QString userDb = QDir::toNativeSeparators(DataDir(userDataDir).path());
    const QString text = QStringLiteral("数据文件夹 %1 无法写入：%2。\n\n"
                                        "可以把它复制到 %3，以后在那里继续工作（原文件夹保持不变）；"
                                        "或者退出，让它可以写入后再启动。")
                             .arg(QDir::toNativeSeparators(choice.unwritable), choice.reason, userDb);
    // Any answer other than button 0 ("copy and continue") returns empty, so the program quits.
    if (MessageBox::ask(parent, title, text, {QStringLiteral("复制并继续"), QStringLiteral("退出")}) != 0)
        return {};
    // The copy's failure text is shown with the target folder before returning empty.
    if (const Outcome copied = DataDir::copyData(programDir, userDataDir); !copied) {
        MessageBox::warning(parent, title,
                            QStringLiteral("无法把数据文件夹复制到 %1\n%2").arg(userDb, copied.failure().text()));
        return {};
    }
    return userDataDir;
}

} // namespace DataFolderChoice
