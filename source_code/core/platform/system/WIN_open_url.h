#pragma once
// Opening a URL with the desktop's default handler.
#include <string>

// Does not wait for the handler; a failure prints "URL-Open '<url>' failed." on standard output.
void WIN_open_url(const char* url);

// Seam: what WIN_open_url hands the URL to. Default: xdg-open, in the background. Tests record.
typedef void (*WIN_url_opener_fn)(const std::string& url);
extern WIN_url_opener_fn WIN_url_opener;
