// The source of the targets that make the Windows builds' precompiled headers
// (cmake/QuilloraPch.cmake); what matters is the header each one makes, not this file.
