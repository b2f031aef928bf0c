# Offer backend client: sign-in, session storage and PostgREST queries.
# Files relative to this folder, by layer (see docs/architecture.md).
quorvane_files(services
    key_value_storage.cpp key_value_storage.h
    postgrest_query.cpp postgrest_query.h
    supabase_client.cpp supabase_client.h
)
