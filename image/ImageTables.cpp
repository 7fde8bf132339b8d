// Keeps the device-path library and the print engine in the image: the linker drops
// what nothing references, and the entry point alone references only the fix-up.
// Linker directives rather than a table of pointers: the image carries no extra data
// and no relocations for them, and a renamed or re-typed symbol fails the link.
#pragma comment(linker, "/include:?NodeParserTable@@3QBUNodeParserRow@@B")
#pragma comment(linker, "/include:?NodePrinterTable@@3QBUNodePrinterRow@@B")
#pragma comment(linker, "/include:?NodeTypeNameTable@@3QBUNodeTypeNameRow@@B")
#pragma comment(linker, "/include:?FormatToBuffer@@YA_KPEAX_K1PEBXPEAD@Z")
#pragma comment(linker, "/include:?FormatWide@@YA_KPEA_S_KPEB_SZZ")
#pragma comment(linker, "/include:?FillChars@@YAPEAEPEAE0_JG_K@Z")
