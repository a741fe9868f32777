# Sources of Quillmere/mechanisms, listed one per line.
target_sources(Quillmere PRIVATE
)
