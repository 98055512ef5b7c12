// What "Go" does with an entry's URL: web and mail addresses, and bare host names
// (read as web addresses), open at once; anything else (a local file, another scheme)
// opens only when the user agrees. A pure function of the text, without the window.
#pragma once

#include <QString>
#include <QUrl>

struct TGoTarget {
  QUrl Url;          // the address to open; empty: nothing to open
  bool Ask = false;  // whether the user must confirm first
};

// The target of "Go" for the URL text of an entry. Leading and trailing white space
// does not count; an empty text gives an empty address and no question.
TGoTarget UrlForGo(const QString& text);
