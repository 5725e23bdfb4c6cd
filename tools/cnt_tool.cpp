// The command lines of the tools: help, options with values, plain arguments.
#include <cstdio>
#include <cstring>

#include "tools/content.h"

// Returns 1 so that callers can report and leave in one statement.
int cnt_tool_fail(const char *tool, const std::string &message) {
    fprintf(stderr, "%s: %s\n", tool, message.c_str());
    return 1;
}

int cnt_parse_command_line(int argc, char **argv, const CntToolSpec &desc, CntCommandLine *line) {
    *line = CntCommandLine();
    // Help is looked for only as the first argument, and answered before the required options are
    // checked.
    if (argc >= 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(desc.usage, stdout);
        return 0;
    }
    auto known = [&](const std::string &a) {
        for (const char *o : desc.required)
            if (a == o) return true;
        for (const char *o : desc.optional)
            if (a == o) return true;
        return false;
    };
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        // A lone "-" counts as a plain argument.
        if (a.size() > 1 && a[0] == '-') {
            if (!known(a) || i + 1 >= argc)
                return cnt_tool_fail(desc.tool, (known(a) ? a + " needs a value\n" : "unknown option " + a + "\n") + desc.usage);
            // The next argument is the value whatever it looks like, even with a leading dash; a
            // repeated option keeps its last value.
            line->options[a] = argv[++i];
        } else {
            line->plain.push_back(a);
        }
    }
    // Checked after the whole line is read, as options and plain arguments may come in any order.
    for (const char *o : desc.required)
        if (!line->options.count(o)) return cnt_tool_fail(desc.tool, std::string("missing ") + o + "\n" + desc.usage);
    if (int32_t(line->plain.size()) < desc.min_plain || int32_t(line->plain.size()) > desc.max_plain)
        return cnt_tool_fail(desc.tool, std::string("wrong number of arguments\n") + desc.usage);
    return -1;
}
