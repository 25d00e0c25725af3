// The program's four-part version as an ELF note (owner "Velunor", type 1),
// which QyGetFileVersionInfo reads and `readelf -n` shows.
#define VELUNOR_NOTE_TEXT2(x) #x
#define VELUNOR_NOTE_TEXT(x) VELUNOR_NOTE_TEXT2(x)

asm(".pushsection .note.velunor.version,\"a\",@note\n"
    ".balign 4\n"
    ".long 8\n"   // the owner's size, its terminator included
    ".long 16\n"  // four 32-bit numbers
    ".long 1\n"   // the version note's type
    ".asciz \"Velunor\"\n"
    ".balign 4\n"
    ".long " VELUNOR_NOTE_TEXT(VELUNOR_VERSION_MAJOR) "\n"
    ".long " VELUNOR_NOTE_TEXT(VELUNOR_VERSION_MINOR) "\n"
    ".long " VELUNOR_NOTE_TEXT(VELUNOR_VERSION_BUILD) "\n"
    ".long " VELUNOR_NOTE_TEXT(VELUNOR_VERSION_REVISION) "\n"
    ".popsection\n");
