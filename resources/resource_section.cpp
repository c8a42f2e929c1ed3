// The Linux module carries its compiled resources as the DLLs do: inside
// the file, here in an allocated section of its own that hosts find by
// name. No symbol marks it, so the module exports nothing more.
asm(".pushsection .gauge_res, \"a\"\n"
    ".balign 4\n"
    ".incbin \"" TIVERON_RESOURCE_FILE "\"\n"
    ".popsection\n");
