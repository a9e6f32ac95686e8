#pragma once

// Qt's own texts in Chinese: the buttons of message boxes ("确定"), the file
// dialogs ("查看", "文件名", "保存") and the other captions Qt draws itself, from
// the catalogues that come with the Qt installation. Without them a Chinese
// user reads English in every dialog the program does not caption itself.

class QCoreApplication;

// Loads Qt's Chinese catalogue into `app`; false when the Qt installation has
// none (the program then runs with Qt's English texts).
bool installChineseTranslations(QCoreApplication& app);
