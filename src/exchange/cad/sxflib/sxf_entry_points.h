// The SXF library's fifteen entry points, each under both names: the part
// 21 family and the "_AP202" family. A library module includes this and
// then writes SXF_ENTRY_POINTS() once, at file scope, after it has defined
// the functions the entry points forward to: DeleteAssembly, DeleteFeature,
// Open, Close, WriteFeature, ReadAssemblyName, ReadNextFeature,
// WriteAssembly, WriteTable, ReadTable, PopMsg, DoSetErrorList,
// DoSetErrorListFile, DoSetErrorPass and DoSetRuleCheckFlag.
#pragma once

#define SXF_EXPORT extern "C" __attribute__((visibility("default")))

#define SXF_PAIR(ret, part21, ap202, params, args, body) \
  SXF_EXPORT ret part21 params { return body args; }      \
  SXF_EXPORT ret ap202 params { return body args; }

#define SXF_ENTRY_POINTS()                                                                                          \
  SXF_PAIR(int, SXFdelete_assembly, SXFdelete_assembly_AP202, (int t, void** s), (t, s), DeleteAssembly)            \
  SXF_PAIR(int, SXFdelete_feature, SXFdelete_feature_AP202, (const char* n, void** s), (n, s), DeleteFeature)       \
  SXF_PAIR(int, SXFopen_part21, SXFopen_AP202,                                                                      \
           (const char* f, int m, double a, double b, double c, int two, int level, char* h1, char* h2, char* h3,  \
            char* h4),                                                                                              \
           (f, m, a, b, c, two, level, h1, h2, h3, h4), Open)                                                       \
  SXF_PAIR(int, SXFclose_part21, SXFclose_AP202, (), (), Close)                                                     \
  SXF_PAIR(int, SXFwrite_next_feature, SXFwrite_next_feature_AP202, (const char* n, void* s), (n, s), WriteFeature) \
  SXF_PAIR(int, SXFread_assembly_name, SXFread_assembly_name_AP202, (int t, void** s, int* e), (t, s, e),          \
           ReadAssemblyName)                                                                                        \
  SXF_PAIR(int, SXFread_next_feature, SXFread_next_feature_AP202, (char* n, void** s, int* e), (n, s, e),          \
           ReadNextFeature)                                                                                         \
  SXF_PAIR(int, SXFwrite_assembly_name, SXFwrite_assembly_name_AP202, (int t, void* s), (t, s), WriteAssembly)      \
  SXF_PAIR(int, SXFwrite_table, SXFwrite_table_AP202, (int c, void* r), (c, r), WriteTable)                         \
  SXF_PAIR(int, SXFread_table, SXFread_table_AP202, (int c, void* r, int* e), (c, r, e), ReadTable)                 \
  SXF_PAIR(int, SXFPopMsg, SXFPopMsg_AP202, (), (), PopMsg)                                                         \
  SXF_PAIR(void, SetErrorList, SetErrorList_AP202, (void* l), (l), DoSetErrorList)                                  \
  SXF_PAIR(void, SetErrorListFile, SetErrorListFile_AP202, (const char* f), (f), DoSetErrorListFile)                \
  SXF_PAIR(void, SetErrorPass, SetErrorPass_AP202, (int v), (v), DoSetErrorPass)                                    \
  SXF_PAIR(void, SetRuleCheckFlag, SetRuleCheckFlag_AP202, (int v), (v), DoSetRuleCheckFlag)
