// Turns files into a C++ source that embeds their bytes under their resource names
// (the file name with its dots turned into underscores) and lists them in a table:
//
//     embedgen <output.cpp> <table symbol> <file>...
//
// Every resource becomes embeddedResourceData::<name> and <name>Size, and the table
// <table symbol>[] of EmbeddedResourceEntry with <table symbol>Count entries.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    std::string resourceNameOf (const std::string& path)
    {
        auto slash = path.find_last_of ('/');
        auto name = slash == std::string::npos ? path : path.substr (slash + 1);

        for (auto& c : name)
            if (c == '.' || c == '-' || c == ' ')
                c = '_';

        return name;
    }

    /** The bytes as a string literal, in lines of moderate length; string literals
        compile far faster than lists of numbers. */
    void writeLiteral (std::ostream& out, const std::string& bytes)
    {
        constexpr size_t bytesPerLine = 96;
        out << "\n    \"";

        for (size_t i = 0; i < bytes.size(); ++i)
        {
            if (i > 0 && i % bytesPerLine == 0)
                out << "\"\n    \"";

            auto c = (unsigned char) bytes[i];

            if (c == '"' || c == '\\')
                out << '\\' << c;
            else if (c >= 32 && c < 127 && c != '?')
                out << c;
            else
            {
                char escaped[8];
                std::snprintf (escaped, sizeof (escaped), "\\%03o", c);
                out << escaped;
            }
        }

        out << "\"";
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: embedgen <output.cpp> <table symbol> <file>...\n";
        return 2;
    }

    const std::string outputPath = argv[1];
    const std::string table = argv[2];
    std::vector<std::string> names;
    std::ostringstream out;

    out << "// Written by embedgen at build time.\n\n#include \"resources/EmbeddedResources.h\"\n\n";
    out << "namespace embeddedResourceData\n{\n";

    for (int i = 3; i < argc; ++i)
    {
        std::ifstream in (argv[i], std::ios::binary);

        if (! in)
        {
            std::cerr << "embedgen: cannot read " << argv[i] << "\n";
            return 1;
        }

        std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        auto name = resourceNameOf (argv[i]);
        names.push_back (name);

        out << "alignas (8) const char " << name << "[] =";
        writeLiteral (out, bytes);
        out << ";\nconst int " << name << "Size = " << bytes.size() << ";\n\n";
    }

    out << "}\n\nextern const EmbeddedResourceEntry " << table << "[] =\n{\n";

    for (auto& name : names)
        out << "    { \"" << name << "\", embeddedResourceData::" << name
            << ", embeddedResourceData::" << name << "Size },\n";

    if (names.empty())
        out << "    { nullptr, nullptr, 0 },\n";

    out << "};\n\nextern const int " << table << "Count = " << names.size() << ";\n";

    // Written only when changed, so that an unchanged resource set compiles nothing again.
    std::ifstream existing (outputPath, std::ios::binary);
    std::string old ((std::istreambuf_iterator<char> (existing)), std::istreambuf_iterator<char>());

    if (old != out.str())
    {
        std::ofstream file (outputPath, std::ios::binary | std::ios::trunc);
        file << out.str();

        if (! file)
        {
            std::cerr << "embedgen: cannot write " << outputPath << "\n";
            return 1;
        }
    }

    return 0;
}
