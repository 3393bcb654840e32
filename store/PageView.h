#pragma once

#include <QWebEngineView>

// The page view: shows HTML files and MHT web archives by their full local
// path. Navigate returns at once; the page loads and shows by itself, and a
// missing file shows the engine's own error page.
//
// A course's pages are outside input: each is served through the course
// server (MhtServer), sees the files of its course and nothing else, and
// reaches no network. A link to a web address opens in the user's browser
// once the user agrees; links of other kinds are refused.
class PageView : public QWebEngineView {
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);

    void navigate(const QString &path);
    // The path last navigated to.
    const QString &path() const { return m_path; }

    // Registers our URL schemes; must run before the QApplication is created.
    static void registerSchemes();

private:
    QString m_path;
};
