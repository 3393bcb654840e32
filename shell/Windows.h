#pragma once

// Every window of the program and the data module, created once in the
// order the program relies on and wired together; they live until the end.
class Windows {
public:
    Windows() = default;
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;
    ~Windows() { destroy(); }

    // The course directory is the current directory. Throws StartupError
    // when the course database cannot be opened, AppError when it lacks what
    // the windows need; either way nothing is left created.
    void create();
    // Destroys the windows; the data module closes its tables.
    void destroy();

private:
    void wire();
};
